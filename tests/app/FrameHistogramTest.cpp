/*
 * Feeds frame times into the histogram and compares its quantiles with those of the sorted list,
 * within one percent, and its maximum exactly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/FrameHistogram.h"

TEST(FrameHistogram, MedianP99AndMaxMatchTheSortedTimesToWithinOnePercent) {
  struct Case {
    const char* name;
    std::vector<double> ms;
    double median, p99, max;
  };
  std::vector<double> even, spiky, tiny;
  for (int i = 1; i <= 1000; ++i) even.push_back(i);
  for (int i = 0; i < 990; ++i) spiky.push_back(0.2);
  for (int i = 0; i < 10; ++i) spiky.push_back(30.0 + i);
  for (int i = 0; i < 100; ++i) tiny.push_back(i % 2 ? 0.0004 : 0.0);
  // The expected quantile is the sorted value at index q times n, counted from zero. For 1 to 1000
  // the median is index 500, so 501. In the spiky list index 990 is the first value after the 990
  // fast frames, so p99 is 30. No frames must give 0, not a failure.
  const Case cases[] = {
      {"one to a thousand", even, 501.0, 991.0, 1000.0},
      {"fast frames with rare spikes", spiky, 0.2, 30.0, 39.0},
      {"one frame", {7.5}, 7.5, 7.5, 7.5},
      {"below the smallest bucket", tiny, 0.0004, 0.0004, 0.0004},
      {"no frames", {}, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::FrameHistogram h;
    for (double ms : c.ms) h.add(ms);
    EXPECT_EQ(h.count(), c.ms.size());
    EXPECT_NEAR(h.quantile(0.5), c.median, c.median * 0.01);
    EXPECT_NEAR(h.quantile(0.99), c.p99, c.p99 * 0.01);
    EXPECT_EQ(h.max(), c.max);
  }
}
