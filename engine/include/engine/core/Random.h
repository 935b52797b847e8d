#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/MersenneTwister64.h"

namespace engine {

/// 128 random bits; ordered, so a list can be shuffled by sorting on fresh GUIDs.
struct Guid {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  auto operator<=>(const Guid&) const = default;
  std::string toString() const;
};

/// The engine's one generator. Seeded from entropy unless a seed is given.
class Random {
 public:
  Random();
  explicit Random(std::uint64_t seed) { setSeed(seed); }
  void setSeed(std::uint64_t seed) { gen_.seed(seed); }

  /// [0, 1)
  float value() {
    // 24 random bits: every float in [0, 1) that the draw can give is exact.
    return static_cast<float>(gen_() >> 40) * (1.0f / 16777216.0f);
  }
  /// [a, b], both ends included.
  float range(float a, float b) {
    float u = static_cast<float>(gen_() >> 40) * (1.0f / 16777215.0f);
    return a + (b - a) * u;
  }
  /// [a, b), b excluded; a when b <= a.
  int range(int a, int b);
  /// Uniform point inside the unit disc.
  Vec2 insideUnitCircle();
  Guid newGuid();

 private:
  MersenneTwister64 gen_;
};

}  // namespace engine
