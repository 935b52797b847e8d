/*
 * Runs tweens frame by frame and checks their values, callbacks and endings. A property tween is
 * built with a target, reads its start value when it first runs, and then writes eased values in
 * the frame's tween phase, after update. It ends by reaching its end, by complete or kill through
 * its handle or target, or quietly when the target is destroyed; calls on an ended one do nothing.
 * Punches swing around a rest value instead and are sampled in 1 ms frames to find their peaks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/timing/Tween.h"
#include "engine/timing/TweenSystem.h"
#include "support/SceneFixture.h"

using namespace engine;
using testing_support::SceneFixture;

namespace {

// A coin counter as the game shows one: a tween writes the number it shows.
struct Counter : Component {
  Counter() : Component(Callbacks::None) {}
  void set(const std::string& tag, int v) {
    shown = v;
    writes.push_back(tag + std::to_string(v));
  }
  int shown = 0;
  std::vector<std::string> writes;
};

// Moves its object in update, before the tweens phase of the same frame.
struct Mover : Component {
  void update() override {
    // Only on the first frame, or it would undo what the tween writes later.
    if (engine().time().frameCount() == 1) transform().setLocalPosition({4.0f, 0.0f, 0.0f});
  }
};

}  // namespace

TEST(Tween, LocalMoveXFollowsItsEaseOnScaledTimeAndLeavesOtherAxes) {
  SceneFixture fx;
  auto& t = fx.object("box").transform();
  t.setLocalPosition({0.0f, 5.0f, 0.0f});
  auto& u = fx.object("other").transform();
  Tween::localMoveX(t, 1.0f, 1.0f);  // default out-quad
  Tween::localMoveX(u, 1.0f, 1.0f).setEase(Ease::Linear);
  fx.engine.time().setTimeScale(0.5f);
  for (int i = 0; i < 60; ++i) fx.frame();  // half a second of scaled time
  // Half of the duration has passed: out-quad gives 1 - 0.5 x 0.5 = 0.75, linear 0.5.
  EXPECT_NEAR(t.localPosition().x, 0.75f, 1e-4f);
  EXPECT_NEAR(u.localPosition().x, 0.5f, 1e-4f);
  EXPECT_EQ(t.localPosition().y, 5.0f);
  fx.engine.time().setTimeScale(1.0f);
  fx.step(0.5);
  EXPECT_EQ(t.localPosition().x, 1.0f);
  EXPECT_EQ(u.localPosition().x, 1.0f);
  EXPECT_EQ(fx.engine.system<TweenSystem>().activeCount(), 0u);
}

TEST(Tween, StartValueIsReadAtTheFirstRunNotWhenBuilt) {
  SceneFixture fx;
  auto& obj = fx.object("box");
  obj.addComponent<Mover>();
  Tween::localMoveX(obj.transform(), 10.0f, 1.0f).setEase(Ease::Linear);
  fx.frame(0.5f);  // the update moves it to 4 before the tween's first run
  // 4 + (10 - 4) x 0.5 = 7; a start read when the tween was built would give 5.
  EXPECT_NEAR(obj.transform().localPosition().x, 7.0f, 1e-4f);
}

TEST(Tween, DelayHoldsTheStartAndCarriesLeftoverTime) {
  SceneFixture fx;
  auto& t = fx.object("box").transform();
  int updates = 0;
  Tween::localMoveY(t, 2.0f, 1.0f).setEase(Ease::Linear).setDelay(0.5f).onUpdate([&] { ++updates; });
  fx.frame(0.25f);
  t.setLocalPosition({0.0f, 1.0f, 0.0f});  // moved during the delay: the tween starts from here
  fx.frame(0.5f);                          // 0.25 of delay left, then 0.25 of the tween
  // The delay itself makes no onUpdate calls. y = 1 + (2 - 1) x 0.25 = 1.25.
  EXPECT_EQ(updates, 1);
  EXPECT_NEAR(t.localPosition().y, 1.25f, 1e-4f);
}

TEST(Tween, WorldMoveAndScalesReachTheirEnds) {
  SceneFixture fx;
  auto& parent = fx.object("parent").transform();
  parent.setLocalPosition({10.0f, 0.0f, 0.0f});
  parent.setLocalScale(Vec3(2.0f));
  // The child starts at world (10, 0, 0). Its move works in world space, while scaleX sets the
  // local scale, whatever the parent's factor of 2.
  auto& child = fx.object("child", &parent).transform();
  auto& wall = fx.object("wall").transform();
  Tween::move(child, {1.0f, 2.0f, 3.0f}, 0.5f).setEase(Ease::Linear);
  Tween::scale(wall, 3.0f, 0.5f);
  Tween::scaleX(child, 0.5f, 0.5f);
  fx.step(0.25);
  // Halfway from 10 to 1 is 5.5, and from 0 to 2 and 3 it is 1 and 1.5.
  EXPECT_NEAR(glm::length(child.position() - Vec3(5.5f, 1.0f, 1.5f)), 0.0f, 1e-4f);
  fx.step(0.25);
  EXPECT_NEAR(glm::length(child.position() - Vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-4f);
  EXPECT_EQ(wall.localScale(), Vec3(3.0f));
  EXPECT_EQ(child.localScale(), Vec3(0.5f, 1.0f, 1.0f));
}

struct CompleteCase {
  bool withCallbacks;
  int updates;
  int completes;
};

class TweenCompleteByTarget : public testing::TestWithParam<CompleteCase> {};

TEST_P(TweenCompleteByTarget, JumpsToEndValuesAndCallsBackOnlyWhenAsked) {
  SceneFixture fx;
  auto& t = fx.object("wall").transform();
  auto& other = fx.object("other").transform();
  int updates = 0, completes = 0;
  Tween::localMoveZ(t, 4.0f, 2.0f).onUpdate([&] { ++updates; }).onComplete([&] { ++completes; });
  Tween::scaleX(t, 8.0f, 2.0f).setDelay(1.0f);  // not started yet: its start is read on the jump
  TweenHandle untouched = Tween::localMoveX(other, 1.0f, 2.0f);
  fx.frame();
  // The frame above already called onUpdate, so the count restarts before the jump.
  updates = 0;

  // Two tweens belong to t, the delayed one included; the one on other is not counted.
  EXPECT_EQ(Tween::complete(t, GetParam().withCallbacks), 2);
  EXPECT_EQ(t.localPosition().z, 4.0f);
  EXPECT_EQ(t.localScale().x, 8.0f);
  EXPECT_EQ(updates, GetParam().updates);
  EXPECT_EQ(completes, GetParam().completes);
  EXPECT_EQ(Tween::complete(t), 0);  // nothing left running on it
  fx.step(1.0);
  EXPECT_EQ(updates, GetParam().updates);
  EXPECT_TRUE(untouched.isActive());
}

INSTANTIATE_TEST_SUITE_P(Callbacks, TweenCompleteByTarget,
                         testing::Values(CompleteCase{false, 0, 0}, CompleteCase{true, 1, 1}),
                         [](const auto& info) {
                           return std::string(info.param.withCallbacks ? "WithCallbacks"
                                                                       : "WithoutCallbacks");
                         });

TEST(Tween, KillStopsWhereItIsAndKillCompleteEndsWithCallbacks) {
  SceneFixture fx;
  auto& t = fx.object("box").transform();
  int completes = 0;
  TweenHandle a = Tween::localMoveX(t, 1.0f, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completes; });
  fx.frame(0.25f);
  // A kill without true leaves the value reached, a quarter of the way, and skips onComplete.
  a.kill();
  fx.step(1.0);
  EXPECT_NEAR(t.localPosition().x, 0.25f, 1e-5f);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(a.isActive());

  TweenHandle b = Tween::localMoveY(t, 1.0f, 1.0f).onComplete([&] { ++completes; });
  // Counts only the new tween, as the first has already ended. It has not run a frame yet, but
  // still ends on 1 and calls back.
  EXPECT_EQ(Tween::kill(t, true), 1);
  EXPECT_EQ(t.localPosition().y, 1.0f);
  EXPECT_EQ(completes, 1);
  // Every call on an ended tween does nothing.
  b.setEase(Ease::Linear).setDelay(1.0f).onComplete([&] { ++completes; });
  b.complete();
  b.kill(true);
  EXPECT_EQ(completes, 1);
}

TEST(Tween, IntegerTweenRoundsTheEasedValueToNearestEven) {
  SceneFixture fx;
  auto& c = fx.object("coins").addComponent<Counter>();
  std::vector<int> fives, sevens;
  // Both run on the same target, so starting one does not end the other.
  Tween::intTo(c, 0, 5, 1.0f, [&](int v) { fives.push_back(v); }).setEase(Ease::Linear);
  Tween::intTo(c, 0, 7, 1.0f, [&](int v) { sevens.push_back(v); }).setEase(Ease::Linear);
  for (int i = 0; i < 4; ++i) fx.frame(0.25f);
  // Only a tie goes to the even side: 2.5 becomes 2 and 3.5 becomes 4, while 3.75 becomes 4 and
  // 5.25 becomes 5.
  EXPECT_EQ(fives, (std::vector<int>{1, 2, 4, 5}));   // 1.25, 2.5, 3.75, 5
  EXPECT_EQ(sevens, (std::vector<int>{2, 4, 5, 7}));  // 1.75, 3.5, 5.25, 7
}

TEST(Tween, SecondIntegerTweenOnATargetKillsTheFirstMidway) {
  SceneFixture fx;
  auto& c = fx.object("coins").addComponent<Counter>();
  int firstCompletes = 0;
  Tween::intTo(c, 0, 100, 1.0f, [&](int v) { c.set("a", v); }).setEase(Ease::Linear).onComplete([&] {
    ++firstCompletes;
  });
  fx.frame(0.25f);
  fx.frame(0.25f);
  EXPECT_EQ(c.shown, 50);

  c.writes.clear();
  // The first tween ends through this explicit call; without it both would go on writing to the
  // counter.
  EXPECT_EQ(Tween::kill(c), 1);
  // 87.5 and 162.5 round to even.
  Tween::intTo(c, c.shown, 200, 1.0f, [&](int v) { c.set("b", v); }).setEase(Ease::Linear);
  // The start is the shown 50, so each frame adds 150 x 0.25 = 37.5. Four frames finish the tween,
  // and the last two write nothing.
  for (int i = 0; i < 6; ++i) fx.frame(0.25f);
  EXPECT_EQ(c.writes, (std::vector<std::string>{"b88", "b125", "b162", "b200"}));
  EXPECT_EQ(firstCompletes, 0);
}

TEST(Tween, ATweenKilledByAnEarlierTweensCallbackDoesNotRunThatFrame) {
  SceneFixture fx;
  auto& c = fx.object("coins").addComponent<Counter>();
  auto& other = fx.object("label").addComponent<Counter>();
  TweenHandle late;
  Tween::intTo(c, 0, 10, 1.0f, [&](int v) { c.set("a", v); }).setEase(Ease::Linear).onUpdate([&] {
    if (c.shown >= 5) late.kill();
  });
  late = Tween::intTo(other, 0, 10, 1.0f, [&](int v) { other.set("b", v); }).setEase(Ease::Linear);
  // The tweens run in the order they were made: the first writes 2, 5, 8 (from 2.5, 5, 7.5), the
  // second only 2.
  fx.frame(0.25f);
  fx.frame(0.25f);  // the first reaches 5 and kills the second before its turn
  fx.frame(0.25f);
  EXPECT_EQ(other.writes, (std::vector<std::string>{"b2"}));
  EXPECT_EQ(c.writes.back(), "a8");
}

TEST(Tween, TweenKillingOrCompletingItselfInItsOwnCallbackEndsOnce) {
  SceneFixture fx;
  auto& t = fx.object("box").transform();
  int updates = 0, completes = 0;
  TweenHandle self;
  self = Tween::localMoveX(t, 1.0f, 1.0f)
             .onUpdate([&] {
               ++updates;
               // Completes the tween from within its own update: it jumps to the end and
               // onComplete runs once, without a nested onUpdate.
               self.complete();
             })
             .onComplete([&] { ++completes; });
  fx.step(1.0);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(t.localPosition().x, 1.0f);
}

TEST(Tween, OnATargetThatIsDestroyedStopsQuietly) {
  SceneFixture fx;
  auto& obj = fx.object("coins");
  auto& c = obj.addComponent<Counter>();
  auto& early = fx.object("early");
  int calls = 0;
  // Every callback touches the component: a call after it was freed is a use after free.
  TweenHandle moving = Tween::localMoveX(obj.transform(), 1.0f, 1.0f).onUpdate([&] { c.shown += 0; });
  TweenHandle counting = Tween::intTo(c, 0, 10, 1.0f, [&](int v) { c.set("", v); }).onComplete([&] {
    ++calls;
    c.shown = -1;
  });
  TweenHandle never = Tween::scale(early.transform(), 2.0f, 1.0f).onUpdate([&] { ++calls; });
  fx.engine.destroyImmediate(early);  // gone before its first run
  fx.step(0.25);
  // Takes effect at the end of the next frame, so the object is still there while that frame runs.
  fx.engine.destroy(obj);
  fx.frame();
  fx.step(1.0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(moving.isActive());
  EXPECT_FALSE(counting.isActive());
  EXPECT_FALSE(never.isActive());
  // On a running tween, complete and kill(true) set end values and can call back, here into a
  // destroyed counter; on ended ones they must do nothing.
  moving.complete();
  counting.kill(true);
  EXPECT_EQ(Tween::complete(fx.object("another")), 0);
  EXPECT_EQ(fx.engine.system<TweenSystem>().activeCount(), 0u);
}

TEST(Tween, HandlesOutliveTheEngine) {
  TweenHandle kept;
  {
    SceneFixture fx;
    // The engine goes with the block while the handle stays, so the calls after it have no tween
    // system to reach.
    kept = Tween::localMoveX(fx.object("box").transform(), 1.0f, 1.0f);
    fx.frame();
  }
  EXPECT_FALSE(kept.isActive());
  kept.complete();
  kept.kill(true);
}

TEST(Tween, UnscaledTweenRunsWhileTimeIsStopped) {
  SceneFixture fx;
  auto& t = fx.object("menu").transform();
  Tween::localMoveX(t, 1.0f, 0.5f).setUnscaled();
  Tween::localMoveY(t, 1.0f, 0.5f);
  fx.engine.time().setTimeScale(0.0f);
  fx.step(1.0);
  EXPECT_EQ(t.localPosition().x, 1.0f);
  EXPECT_EQ(t.localPosition().y, 0.0f);
}

// The 1 s punch has ten legs and loses a tenth of its strength on the first, so the second swing
// is 0.9 x elasticity: -0.9, -0.45 and 0.
struct PunchCase {
  float elasticity;
  float lowest;  // the second swing: back past the start by the decayed strength times elasticity
};

class TweenPunch : public testing::TestWithParam<PunchCase> {};

TEST_P(TweenPunch, SwingsAroundTheStartAndComesBackToIt) {
  SceneFixture fx;
  auto& t = fx.object("cube").transform();
  t.setLocalPosition({2.0f, 1.0f, 0.0f});
  Tween::punchPosition(t, {1.0f, 0.0f, 0.0f}, 1.0f, 10, GetParam().elasticity);
  float highest = -1e9f, lowest = 1e9f;
  int crossings = 0;
  float previous = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    fx.frame(0.001f);
    float x = t.localPosition().x - 2.0f;
    highest = std::max(highest, x);
    lowest = std::min(lowest, x);
    // Values within 1e-4 of the start count as neither side, and previous keeps the last clear
    // side, so rounding near the start adds no crossings.
    if ((x > 1e-4f && previous < -1e-4f) || (x < -1e-4f && previous > 1e-4f)) ++crossings;
    if (std::abs(x) > 1e-4f) previous = x;
    EXPECT_EQ(t.localPosition().y, 1.0f);
  }
  EXPECT_NEAR(highest, 1.0f, 1e-3f);
  EXPECT_NEAR(lowest, GetParam().lowest, 1e-3f);
  // With elasticity 0 the cube does not swing behind the start, so there are no crossings to ask
  // for.
  if (GetParam().elasticity > 0.0f) {
    EXPECT_GE(crossings, 8);  // ten legs, each swing crossing the start
  }
  EXPECT_EQ(t.localPosition(), Vec3(2.0f, 1.0f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Elasticity, TweenPunch,
                         testing::Values(PunchCase{1.0f, -0.9f}, PunchCase{0.5f, -0.45f},
                                         PunchCase{0.0f, 0.0f}),
                         [](const auto& info) {
                           // 0.5 becomes Percent50, since test names allow no dot.
                           return "Percent" + std::to_string(static_cast<int>(info.param.elasticity * 100));
                         });

// A value punch swings like a position punch, lands on exactly 0, and goes quietly with its target.
TEST(TweenValuePunch, SwingsLikeAPositionPunchAndEndsOnZero) {
  SceneFixture fx;
  auto& moved = fx.object("moved").transform();
  auto& owner = fx.object("owner");
  // The punch never gives -1, so the comparison in the first frame fails unless the callback ran.
  float offset = -1.0f;
  int calls = 0;
  // Three legs: out to 0.4, back past the rest to -(0.4 - 0.4 / 3) x 0.5, home.
  Tween::punchPosition(moved, {0.4f, 0.0f, 0.0f}, 0.3f, 10, 0.5f);
  Tween::punch(owner, 0.4f, 0.3f, 10, 0.5f, [&](float v) {
    offset = v;
    ++calls;
  });
  float highest = 0.0f, lowest = 0.0f;
  for (int i = 0; i < 300; ++i) {
    fx.frame(0.001f);
    // ASSERT stops at the first frame that differs instead of reporting up to 300.
    ASSERT_FLOAT_EQ(offset, moved.localPosition().x) << "at frame " << i;
    highest = std::max(highest, offset);
    lowest = std::min(lowest, offset);
  }
  EXPECT_NEAR(highest, 0.4f, 1e-3f);
  EXPECT_NEAR(lowest, -0.1333f, 1e-3f);
  EXPECT_EQ(offset, 0.0f);

  // The first punch has ended, so any further call would come from the second one, whose owner
  // goes before its first run.
  int before = calls;
  Tween::punch(owner, 0.4f, 0.3f, 8, 0.5f, [&](float) { ++calls; });
  fx.engine.destroyImmediate(owner);
  fx.step(0.5);
  EXPECT_EQ(calls, before);
}
