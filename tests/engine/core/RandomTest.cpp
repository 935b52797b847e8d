#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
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

// The engine's generator gives std::mt19937_64's values from the same seed, across many refills and
// after a reseed midway through one, so every seeded match draws what it always drew; and the float
// draws are the same functions of those values.
TEST(Random, DrawsTheStandardMersenneTwistersValues) {
  for (std::uint64_t seed :
       {std::uint64_t(0), std::uint64_t(1), std::uint64_t(5489), std::uint64_t(7), std::uint64_t(20270103),
        ~std::uint64_t(0), std::uint64_t(1) << 63, std::uint64_t(0x9e3779b97f4a7c15)}) {
    SCOPED_TRACE(seed);
    engine::MersenneTwister64 ours(seed);
    std::mt19937_64 standard(seed);
    for (int i = 0; i < 312 * 5 + 7; ++i) ASSERT_EQ(ours(), standard()) << "draw " << i;
    ours.seed(seed ^ 0x5555);
    standard.seed(seed ^ 0x5555);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ours(), standard()) << "draw " << i << " after the reseed";
  }
  EXPECT_EQ(engine::MersenneTwister64()(), std::mt19937_64()());

  Random r(99);
  std::mt19937_64 standard(99);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(r.value(), float(standard() >> 40) * (1.0f / 16777216.0f));
    ASSERT_EQ(r.range(-35.0f, 35.0f), -35.0f + 70.0f * (float(standard() >> 40) * (1.0f / 16777215.0f)));
    ASSERT_EQ(r.range(3, 11), int(3 + std::int64_t(standard() % 8)));
  }
}
