/*
 * Counts frame times in logarithmic buckets and finds quantiles by walking the cumulative counts,
 * so add and quantile must keep the same bucket formula.
 */
#include "app/FrameHistogram.h"

#include <algorithm>
#include <cmath>

namespace app {

void FrameHistogram::add(double ms) {
  if (!std::isfinite(ms)) return;
  ms = std::max(ms, 0.0);
  max_ = count_ ? std::max(max_, ms) : ms;
  min_ = count_ ? std::min(min_, ms) : ms;
  ++count_;
  int b = ms <= kLowestMs ? 0 : static_cast<int>(std::log(ms / kLowestMs) / std::log(kStep));
  ++buckets_[static_cast<std::size_t>(std::clamp(b, 0, kBuckets - 1))];
}

double FrameHistogram::quantile(double q) const {
  if (count_ == 0) return 0.0;
  // Four times with q 0.5 give rank 2, the third smallest; q 1 would give 4, hence the cap at
  // count_ - 1.
  auto rank = std::min(count_ - 1, static_cast<std::uint64_t>(std::clamp(q, 0.0, 1.0) * double(count_)));
  std::uint64_t seen = 0;
  int b = 0;
  for (; b < kBuckets - 1; ++b) {
    seen += buckets_[static_cast<std::size_t>(b)];
    if (seen > rank) break;
  }
  // The bucket's geometric middle, never outside what was seen.
  double middle = kLowestMs * std::pow(kStep, b + 0.5);
  return std::clamp(middle, min_, max_);
}

}  // namespace app
