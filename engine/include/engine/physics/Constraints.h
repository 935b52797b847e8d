#pragma once

namespace engine {

/// Axes a Rigidbody may not move along or turn about. Combine with | and test with &.
enum class Constraints : unsigned {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePositionZ = 4,
  FreezeRotationX = 8,
  FreezeRotationY = 16,
  FreezeRotationZ = 32,
  FreezePosition = 7,
  FreezeRotation = 56,
  FreezeAll = 63,
};

constexpr Constraints operator|(Constraints a, Constraints b) {
  return static_cast<Constraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr Constraints operator&(Constraints a, Constraints b) {
  return static_cast<Constraints>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr Constraints operator~(Constraints a) {
  return static_cast<Constraints>(~static_cast<unsigned>(a) & static_cast<unsigned>(Constraints::FreezeAll));
}
constexpr Constraints& operator|=(Constraints& a, Constraints b) {
  return a = a | b;
}
constexpr Constraints& operator&=(Constraints& a, Constraints b) {
  return a = a & b;
}
/// Every flag of `flags` is set in `c`.
constexpr bool hasAll(Constraints c, Constraints flags) {
  return (c & flags) == flags;
}

}  // namespace engine
