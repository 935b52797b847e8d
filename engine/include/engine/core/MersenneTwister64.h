#pragma once

#include <cstdint>

namespace engine {

/// std::mt19937_64, value for value from the same seed: each refill makes the next 312 outputs at
/// once, tempered, so a draw is a read. A match start draws thousands of them one at a time.
class MersenneTwister64 {
 public:
  static constexpr std::uint64_t kDefaultSeed = 5489u;
  explicit MersenneTwister64(std::uint64_t seed = kDefaultSeed) { this->seed(seed); }
  void seed(std::uint64_t value);
  std::uint64_t operator()() {
    if (next_ == kStates) refill();
    return out_[next_++];
  }

 private:
  static constexpr unsigned kStates = 312;
  void refill();

  alignas(16) std::uint64_t state_[kStates];
  alignas(16) std::uint64_t out_[kStates];
  unsigned next_ = kStates;
};

}  // namespace engine
