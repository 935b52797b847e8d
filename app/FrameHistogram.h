#pragma once

#include <array>
#include <cstdint>

namespace app {

/// Frame times of a run of any length in a fixed amount of memory: logarithmic buckets 1% wide from
/// 0.001 ms to 100 s, so a quantile is within 1% of the exact one; the largest and smallest are exact.
class FrameHistogram {
 public:
  void add(double ms);
  std::uint64_t count() const { return count_; }
  /// The value at rank floor(q * count) of the sorted times (0 when empty), to within 1%.
  double quantile(double q) const;
  double max() const { return count_ ? max_ : 0.0; }
  double min() const { return count_ ? min_ : 0.0; }

 private:
  static constexpr double kLowestMs = 0.001;
  static constexpr double kStep = 1.01;
  // ln(1e8) / ln(1.01) buckets cover 0.001 ms to 100 s.
  static constexpr int kBuckets = 1852;

  std::array<std::uint64_t, kBuckets> buckets_{};
  std::uint64_t count_ = 0;
  double max_ = 0.0;
  double min_ = 0.0;
};

}  // namespace app
