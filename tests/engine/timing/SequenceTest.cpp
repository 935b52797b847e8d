/*
 * Plays tween sequences frame by frame and checks which item acts at which time. append places an
 * item after what is already there, join starts it together with the last appended one, and
 * intervals and callbacks take their place on the same timeline. Ending the sequence through its
 * handle reaches the tweens inside it, and an item whose target is gone does not hold up the ones
 * behind it.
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
struct Label : Component {};

// Frames of an eighth of a second keep every time on the timeline exact.
constexpr float kEighth = 0.125f;

// Expected state once the given time has been played; the two counts are running totals.
struct Sample {
  float time;
  float x;
  float scaleX;
  int callbacks;
  int completes;
};
}  // namespace

TEST(Sequence, AppendJoinIntervalAndCallbackHitTheirValuesAtTheirTimes) {
  SceneFixture fx;
  auto& t = fx.object("panel").transform();
  int callbacks = 0, completes = 0;
  Tween::sequence(fx.engine)
      .append(Tween::localMoveX(t, 1.0f, 0.5f).setEase(Ease::Linear))             // 0 .. 0.5
      .join(Tween::scaleX(t, 2.0f, 0.25f).setEase(Ease::Linear))                  // 0 .. 0.25
      .appendInterval(0.25f)                                                      // 0.5 .. 0.75
      .appendCallback([&] { ++callbacks; })                                       // 0.75
      .append(Tween::localMoveX(t, 3.0f, 0.5f).setEase(Ease::Linear))             // 0.75 .. 1.25, from 1
      .join(Tween::scaleX(t, 1.0f, 0.25f).setEase(Ease::Linear).setDelay(0.25f))  // 1.0 .. 1.25
      .onComplete([&] { ++completes; });

  // At 1.125 the second move has run 0.375 of its 0.5 s, so x = 1 + 2 x 0.75 = 2.5, and the
  // delayed scale 0.125 of 0.25 s, so it is 2 - 0.5 = 1.5.
  const std::vector<Sample> samples{
      {0.125f, 0.25f, 1.5f, 0, 0}, {0.25f, 0.5f, 2.0f, 0, 0}, {0.5f, 1.0f, 2.0f, 0, 0},
      {0.625f, 1.0f, 2.0f, 0, 0},  {0.75f, 1.0f, 2.0f, 1, 0}, {1.0f, 2.0f, 2.0f, 1, 0},
      {1.125f, 2.5f, 1.5f, 1, 0},  {1.25f, 3.0f, 1.0f, 1, 1}, {2.0f, 3.0f, 1.0f, 1, 1},
  };
  float now = 0.0f;
  for (const Sample& s : samples) {
    // Exact only because these sums of eighths have no rounding error; otherwise drift could add a
    // frame.
    while (now < s.time) {
      fx.frame(kEighth);
      now += kEighth;
    }
    EXPECT_NEAR(t.localPosition().x, s.x, 1e-5f) << "at " << s.time;
    EXPECT_NEAR(t.localScale().x, s.scaleX, 1e-5f) << "at " << s.time;
    EXPECT_EQ(callbacks, s.callbacks) << "at " << s.time;
    EXPECT_EQ(completes, s.completes) << "at " << s.time;
  }
  EXPECT_EQ(fx.engine.system<TweenSystem>().activeCount(), 0u);
}

TEST(Sequence, ALongFrameRunsEveryItemItPassesInOrder) {
  SceneFixture fx;
  auto& c = fx.object("label").addComponent<Label>();
  std::vector<std::string> log;
  Tween::sequence(fx.engine)
      .append(Tween::floatTo(c, 0.0f, 1.0f, 0.25f, [&](float v) { log.push_back("a" + std::to_string(v)); })
                  .onComplete([&] { log.push_back("a done"); }))
      .appendCallback([&] { log.push_back("cb"); })
      .append(Tween::intTo(c, 0, 4, 0.25f, [&](int v) { log.push_back("b" + std::to_string(v)); })
                  .setEase(Ease::Linear))
      .onComplete([&] { log.push_back("done"); });
  // 0.25 s finishes the first tween, the callback runs, and the remaining 0.125 s is half of the
  // second: 4 x 0.5 = 2. The first tween writes just its end value, no steps between.
  fx.frame(0.375f);
  EXPECT_EQ(log, (std::vector<std::string>{"a1.000000", "a done", "cb", "b2"}));
  fx.frame(1.0f);
  EXPECT_EQ(log.back(), "done");
  EXPECT_EQ(log[log.size() - 2], "b4");
}

TEST(Sequence, CompleteAndKillReachTheItems) {
  SceneFixture fx;
  auto& t = fx.object("panel").transform();
  int callbacks = 0, completes = 0;
  Sequence seq = Tween::sequence(fx.engine)
                     .append(Tween::localMoveY(t, 1.0f, 0.5f))
                     .appendCallback([&] { ++callbacks; })
                     .append(Tween::localMoveY(t, 2.0f, 0.5f).onComplete([&] { ++completes; }));
  fx.frame(kEighth);
  // Both moves land on their ends, so y is 2, while false silences the appended callback as well
  // as the item's own onComplete.
  seq.handle().complete(false);
  EXPECT_EQ(t.localPosition().y, 2.0f);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(seq.handle().isActive());

  TweenHandle item = Tween::localMoveZ(t, 1.0f, 0.5f);
  Sequence other = Tween::sequence(fx.engine).appendInterval(0.25f).append(item);
  fx.frame(kEighth);
  // Comes at 0.125, before the item's turn at 0.25, so z has never been written.
  other.handle().kill();
  fx.step(1.0);
  EXPECT_EQ(t.localPosition().z, 0.0f);
  EXPECT_FALSE(item.isActive());
}

TEST(Sequence, AnItemWhoseTargetIsGoneIsSkippedAndTheRestPlays) {
  SceneFixture fx;
  auto& doomed = fx.object("doomed");
  auto& kept = fx.object("kept").transform();
  int calls = 0;
  Tween::sequence(fx.engine)
      .append(Tween::localMoveX(doomed.transform(), 1.0f, 0.5f).onUpdate([&] { ++calls; }))
      .append(Tween::localMoveX(kept, 1.0f, 0.5f));
  fx.frame(kEighth);
  fx.engine.destroy(doomed);
  fx.frame(kEighth);
  // Clears what ran up to the deferred destruction, so only later calls count.
  calls = 0;
  fx.step(1.0, kEighth);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(kept.localPosition().x, 1.0f);
}
