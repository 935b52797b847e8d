/*
 * Compares easing curves with known points and checks what holds for the curves as a group: 0 at
 * the start, exactly 1 at the end, and a name that leads back to the same value. Each point in the
 * suite becomes its own test, named from its curve and time, and OutElastic is sampled separately
 * for its overshoot.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/timing/Ease.h"

using namespace engine;

namespace {
struct EasePoint {
  Ease ease;
  float t;
  float expected;
};
}  // namespace

class EaseValues : public testing::TestWithParam<EasePoint> {};

TEST_P(EaseValues, MatchDOTweenCurves) {
  const EasePoint& p = GetParam();
  EXPECT_NEAR(evaluate(p.ease, p.t), p.expected, 1e-5f) << easeName(p.ease) << " at " << p.t;
}

// OutQuad at 0.25 is 1 - 0.75 x 0.75 = 0.4375; OutCubic takes a third factor, 1 - 0.421875 =
// 0.578125.
INSTANTIATE_TEST_SUITE_P(
    Points, EaseValues,
    testing::Values(EasePoint{Ease::OutQuad, 0.25f, 0.4375f}, EasePoint{Ease::OutQuad, 0.5f, 0.75f},
                    EasePoint{Ease::OutQuad, 0.75f, 0.9375f}, EasePoint{Ease::OutCubic, 0.25f, 0.578125f},
                    EasePoint{Ease::OutCubic, 0.5f, 0.875f}, EasePoint{Ease::OutCubic, 0.75f, 0.984375f},
                    EasePoint{Ease::Linear, 0.3f, 0.3f}, EasePoint{Ease::InQuad, 0.5f, 0.25f},
                    EasePoint{Ease::InOutQuad, 0.25f, 0.125f}, EasePoint{Ease::InOutQuad, 0.75f, 0.875f},
                    EasePoint{Ease::InOutCubic, 0.75f, 0.9375f}, EasePoint{Ease::OutSine, 0.5f, 0.7071068f},
                    EasePoint{Ease::OutExpo, 0.5f, 0.96875f}, EasePoint{Ease::OutBack, 0.5f, 1.0876975f},
                    EasePoint{Ease::InBack, 0.5f, -0.0876975f}, EasePoint{Ease::OutBounce, 0.5f, 0.765625f},
                    // Clamped outside [0, 1].
                    EasePoint{Ease::OutQuad, -1.0f, 0.0f}, EasePoint{Ease::OutBack, 2.0f, 1.0f}),
    [](const auto& info) {
      // "OutQuad_at_0_25", "OutQuad_at_minus_1": the name characters gtest allows.
      std::string t = std::to_string(info.param.t);
      // to_string gives six decimals, so 0.250000 is cut to 0.25 and -1.000000 to "-1.", whose dot
      // goes next.
      t.erase(t.find_last_not_of('0') + 1);
      if (t.back() == '.') t.pop_back();
      std::string name = std::string(easeName(info.param.ease)) + "_at_";
      for (char c : t)
        name += c == '-' ? std::string("minus_") : c == '.' ? std::string("_") : std::string(1, c);
      return name;
    });

TEST(Ease, EveryCurveStartsAtZeroAndEndsExactlyAtOneAndIsFoundByName) {
  // Goes by numeric value, so a curve numbered after OutBounce is not covered here.
  for (int i = 0; i <= static_cast<int>(Ease::OutBounce); ++i) {
    auto ease = static_cast<Ease>(i);
    std::string name(easeName(ease));
    EXPECT_EQ(evaluate(ease, 0.0f), 0.0f) << name;
    EXPECT_EQ(evaluate(ease, 1.0f), 1.0f) << name;
    EXPECT_EQ(easeByName(name), ease) << name;
  }
  // Lookup ignores case but needs the whole name.
  EXPECT_EQ(easeByName("outcubic"), Ease::OutCubic);
  EXPECT_EQ(easeByName("OutQuadratic"), std::nullopt);
  EXPECT_EQ(easeByName(""), std::nullopt);
}

TEST(Ease, OutElasticOvershootsAndSettles) {
  float peak = 0.0f;
  for (int i = 1; i < 100; ++i)
    peak = std::max(peak, evaluate(Ease::OutElastic, static_cast<float>(i) / 100.0f));
  // The peak comes from samples at 0.01 to 0.99, so neither fixed end can supply it.
  EXPECT_GT(peak, 1.1f);
  EXPECT_NEAR(evaluate(Ease::OutElastic, 0.95f), 1.0f, 0.01f);
}
