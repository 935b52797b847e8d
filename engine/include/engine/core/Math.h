#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA, each in [0, 1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

inline constexpr float kPi = std::numbers::pi_v<float>;

inline const Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

/// Unit vector, or zero for vectors shorter than 0.00001 (the game's normalisation rule).
inline Vec3 normalizedOrZero(Vec3 v) {
  float len = glm::length(v);
  return len < 0.00001f ? Vec3(0.0f) : v / len;
}

/// Float vectors and quaternions equal bit for bit: the sign of a zero counts, a NaN equals itself.
template <typename T>
bool sameBits(const T& a, const T& b) {
  // The floats lie side by side with nothing between: one compare of their bytes, which the compiler
  // makes a couple of instructions in place (a setter asks before every change).
  static_assert(sizeof(T) == sizeof(float) * T::length());
  return std::memcmp(&a, &b, sizeof(T)) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}
inline bool sameBits(const Mat4& a, const Mat4& b) {
  for (Mat4::length_type i = 0; i < Mat4::length(); ++i)
    if (!sameBits(a[i], b[i])) return false;
  return true;
}

/// a + b, held at the largest or smallest int instead of wrapping (counters and balances).
inline int addSaturated(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

/// Rotation from Euler angles in degrees, applied z, then x, then y (the usual game-engine order).
Quat eulerDegrees(Vec3 degrees);

}  // namespace engine
