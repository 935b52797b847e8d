#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "support/SceneFixture.h"

using namespace engine;
using testing_support::SceneFixture;

namespace {

struct Walker {
  explicit Walker(SceneFixture& fx, WalkMotion motion) {
    GameObject& root = fx.object("Walker");
    body = &fx.object("Body", &root.transform()).transform();
    body->setLocalPosition({0, 0.5f, 0});
    animator = &root.addComponent<Animator>();
    animator->addMotion(*body, motion);
  }
  float lift() const { return body->localPosition().y - 0.5f; }
  float leanDegrees() const { return glm::degrees(glm::angle(body->localRotation())); }

  Transform* body;
  Animator* animator;
};

// No easing, so each case reads the motion at its full weight.
WalkMotion instant() {
  return {.bob = {0, 0.1f, 0}, .lean = {8, 0, 0}, .stepsPerSecond = 3, .blendTime = 0};
}

}  // namespace

TEST(Animator, ParametersAreNamedFloatsThatStartAtZero) {
  SceneFixture fx;
  auto& a = fx.object("A").addComponent<Animator>();
  EXPECT_EQ(a.getFloat("Speed"), 0.0f);
  a.setFloat("Speed", 2.5f);
  a.setFloat("Turn", -1.0f);
  EXPECT_EQ(a.getFloat("Speed"), 2.5f);
  EXPECT_EQ(a.getFloat("Turn"), -1.0f);
  EXPECT_EQ(a.getFloat("speed"), 0.0f) << "names are case-sensitive";
}

TEST(Animator, TheWalkBobsAndLeansInProportionToItsParameter) {
  struct Case {
    const char* what;
    float speed;
    int frames;  // to the top of the first step at that speed
    float lift;
    float lean;
    float weight;
  };
  // At 3 steps a second a full-speed step takes 1/3 s: its top is 10 frames in; at half speed 20.
  const Case cases[] = {
      {"standing", 0.0f, 10, 0.0f, 0.0f, 0.0f},
      {"half speed", 0.5f, 20, 0.05f, 4.0f, 0.5f},
      {"full speed", 1.0f, 10, 0.1f, 8.0f, 1.0f},
      {"beyond full speed plays at full size", 3.0f, 10, 0.1f, 8.0f, 1.0f},
      {"a negative value counts as standing", -1.0f, 10, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture fx;
    Walker w(fx, instant());
    w.animator->setFloat("Speed", c.speed);
    for (int i = 0; i < c.frames; ++i) fx.frame();
    EXPECT_NEAR(w.lift(), c.lift, 1e-4f);
    EXPECT_NEAR(w.leanDegrees(), c.lean, 1e-2f);
    EXPECT_NEAR(w.animator->weight(0), c.weight, 1e-6f);
  }
}

TEST(Animator, AStepRisesAndFallsBackToTheRestHeight) {
  SceneFixture fx;
  Walker w(fx, instant());
  w.animator->setFloat("Speed", 1.0f);
  for (int i = 0; i < 5; ++i) fx.frame();
  // A quarter of the way through the hump of a sine: sin(45°) of the bob.
  EXPECT_NEAR(w.lift(), 0.0707f, 1e-4f);
  for (int i = 0; i < 15; ++i) fx.frame();
  EXPECT_NEAR(w.lift(), 0.0f, 1e-4f) << "a whole step later it is down again";
}

TEST(Animator, ChangesOfSizeEaseInOverTheBlendTimeAndBackToRest) {
  SceneFixture fx;
  WalkMotion m = instant();
  m.blendTime = 0.1f;
  Walker w(fx, m);
  w.animator->setFloat("Speed", 1.0f);
  for (int i = 0; i < 6; ++i) fx.frame();
  // After one blend time, 1 - 1/e of the way.
  EXPECT_NEAR(w.animator->weight(0), 0.632f, 1e-3f);

  w.animator->setFloat("Speed", 0.0f);
  for (int i = 0; i < 120; ++i) fx.frame();
  EXPECT_NEAR(w.animator->weight(0), 0.0f, 1e-5f);
  EXPECT_NEAR(w.lift(), 0.0f, 1e-5f);
  EXPECT_NEAR(w.leanDegrees(), 0.0f, 1e-2f);
}

TEST(Animator, AMotionWhoseTargetIsGoneIsSkipped) {
  SceneFixture fx;
  Walker w(fx, instant());
  w.animator->setFloat("Speed", 1.0f);
  fx.engine.destroyImmediate(w.body->gameObject());
  for (int i = 0; i < 10; ++i) fx.frame();
  EXPECT_EQ(w.animator->getFloat("Speed"), 1.0f);
}
