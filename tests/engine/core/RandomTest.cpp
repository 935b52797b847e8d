/*
 * Draws many values from generators with fixed seeds and checks their bounds, repeatability and
 * spread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/Random.h"

using engine::Random;

TEST(Random, RangesHonourTheirBounds) {
  Random r(42);
  bool sawLow = false, sawHighMinusOne = false;
  for (int i = 0; i < 20000; ++i) {
    int v = r.range(0, 6);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    sawLow |= v == 0;
    sawHighMinusOne |= v == 5;
    float f = r.range(-2.0f, 2.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 2.0f);
    float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    auto p = r.insideUnitCircle();
    ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
  }
  // With 20000 draws over six values, missing either end by chance is practically impossible.
  EXPECT_TRUE(sawLow && sawHighMinusOne);
  // An empty range gives its lower bound.
  EXPECT_EQ(r.range(3, 3), 3);
  EXPECT_EQ(r.range(-5, -4), -5);
}

TEST(Random, SameSeedRepeatsAndGuidsDiffer) {
  Random a(7), b(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.value(), b.value());
  std::set<engine::Guid> guids;
  for (int i = 0; i < 1000; ++i) guids.insert(a.newGuid());
  // The set drops duplicates, so one repeated guid would leave 999.
  EXPECT_EQ(guids.size(), 1000u);
}

TEST(Random, InsideUnitCircleIsUniformOverTheDisc) {
  Random r(3);
  int inner = 0;
  const int n = 40000;
  for (int i = 0; i < n; ++i) {
    auto p = r.insideUnitCircle();
    if (p.x * p.x + p.y * p.y < 0.25f) ++inner;  // radius 0.5 holds a quarter of the area
  }
  // The standard deviation is about 0.002, while a radius drawn uniformly would give about 0.5.
  EXPECT_NEAR(inner / double(n), 0.25, 0.01);
}
