#include <gtest/gtest.h>

#include <string>

#include "game/ContactFixture.h"
#include "game/actors/TitleActorCtrl.h"

using namespace game;
using engine::Vec3;
using testing_support::ContactFixture;

namespace {

// An eighth of a second a frame: at 3 units a second the actor walks 0.375 a frame and a one-second rest
// lasts exactly eight frames.
constexpr float kFrame = 0.125f;

// What one frame did: w walked, a arrived, r rested, c chose the next goal.
char observe(ContactFixture& fx, TitleActorCtrl& actor) {
  Vec3 before = actor.transform().position();
  bool wasApproaching = actor.approaching();
  fx.frame(kFrame);
  if (actor.transform().position() != before) return 'w';
  if (wasApproaching && !actor.approaching()) return 'a';
  if (!wasApproaching && actor.approaching()) return 'c';
  if (!wasApproaching && !actor.approaching()) return 'r';
  return '?';
}

}  // namespace

TEST(TitleActor, WalksRestsAndChoosesFrameByFrame) {
  struct Case {
    const char* name;
    float circleSize;
    float stopTime;
    Vec3 start;
    std::string frames;
    Vec3 end;
  };
  // With circleSize 0 every goal is the world origin.
  for (const Case& c : {
           Case{"walks in its first active frame", 5, 1, {20, 0, 20}, "www", {}},
           Case{"stopTime 1 stands still for one second", 0, 1, {0.5f, 0, 0}, "warrrrrrrrca", {0.125f, 0, 0}},
           Case{"stopTime 0 chooses on the frame after arriving",
                0,
                0,
                {0.5f, 0, 0},
                "wacacaca",
                {0.125f, 0, 0}},
           Case{"circleSize 0 arrives at the origin again at once",
                0,
                0.25f,
                {1, 0, 0},
                "wwarrcarrc",
                {0.25f, 0, 0}},
           Case{"height 0.5 never arrives", 0, 1, {0.5f, 0.5f, 0}, "wwwwwwww", {0, 0.5f, 0}},
       }) {
    SCOPED_TRACE(c.name);
    ContactFixture fx;
    auto* actor = fx.engine.instantiate<TitleActorCtrl>(fx.am().titleActorPrefab, c.start,
                                                        engine::kIdentityRotation, nullptr);
    actor->circleSize = c.circleSize;
    actor->stopTime = c.stopTime;
    std::string seen;
    for (std::size_t i = 0; i < c.frames.size(); ++i) seen += observe(fx, *actor);
    EXPECT_EQ(seen, c.frames);

    Vec3 p = actor->transform().position();
    EXPECT_FLOAT_EQ(p.y, c.start.y);  // the walk never changes the height
    EXPECT_FLOAT_EQ(actor->targetPos.y, 0.0f);
    if (c.circleSize > 0) {
      Vec3 goal = actor->targetPos;
      EXPECT_LE(std::hypot(goal.x, goal.z), 5.0f);
      // Three steps of 0.375 straight at the goal.
      EXPECT_NEAR(std::hypot(p.x - c.start.x, p.z - c.start.z), 1.125f, 1e-4f);
      EXPECT_NEAR(std::hypot(goal.x - c.start.x, goal.z - c.start.z) - std::hypot(goal.x - p.x, goal.z - p.z),
                  1.125f, 1e-4f);
    } else {
      EXPECT_NEAR(p.x, c.end.x, 1e-3f);
      EXPECT_NEAR(p.z, c.end.z, 1e-3f);
    }
  }
}
