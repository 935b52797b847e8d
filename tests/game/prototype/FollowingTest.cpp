/*
 * Checks how a follower walks after its target and stops near it. The tests place the two objects,
 * let frames pass and then read the agent's stopped flag, the follower's position and the
 * animator's Speed value. Whether the follower walks depends on its earlier state as well as on
 * the distance, so each case builds its own scene. At least one frame has to run between moving
 * the target and reading a result, because the component reacts during frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "game/PrototypeFixture.h"
#include "game/prototype/Following.h"

using engine::Vec3;
using testing_support::PrototypeFixture;

namespace {

struct Scene : PrototypeFixture {
  Scene() {
    floor();
    target.transform().setPosition({0, 0.5f, 6});
    follower.transform().setPosition({0, 0.5f, 0});
    // The base offset of 0.5 matches the y at which both objects are placed, so the distances in
    // these tests are purely horizontal.
    agent = &follower.addComponent<engine::NavMeshAgent>(
        engine::NavMeshAgentSettings{.speed = 2, .baseOffset = 0.5f});
    animator = &follower.addComponent<engine::Animator>();
    following = &follower.addComponent<game::Following>();
    following->player = engine::Ref<engine::GameObject>(target);
  }
  /// Puts the target dz ahead of the follower, then runs one frame.
  void aheadBy(float dz) {
    // Measured from where the follower stands now, so a second call sets the exact distance
    // however far the first frame carried it.
    Vec3 at = follower.transform().position();
    target.transform().setPosition({at.x, 0.5f, at.z + dz});
    frame();
  }
  float speed() const { return animator->getFloat("Speed"); }

  // Both references are initialised before the constructor body runs, so the body can position the
  // objects. The three pointers below them have no value until the body has added the components.
  engine::GameObject& target = object("Target");
  engine::GameObject& follower = object("Follower");
  engine::NavMeshAgent* agent;
  engine::Animator* animator;
  game::Following* following;
};

}  // namespace

TEST(Following, StopsBelowArrivedWalksAboveFollowAndKeepsItsStateInBetween) {
  struct Case {
    const char* what;
    float first;   // the target's distance ahead in the first frame
    float second;  // and in the second; 0: no second frame
    bool stopped;
    float speed;
  };
  // The defaults: arrived below 0.5, walk again above 1.0. The agent's top speed is 2, and its path asks
  // for less only over the last 0.6.
  const Case cases[] = {
      {"farther than 1.0 it walks at the speed its path asks for", 3.0f, 0, false, 2.0f},
      {"closer than 0.5 it stops", 0.3f, 0, true, 0.0f},
      {"stopped, at 0.8 it stays stopped", 0.3f, 0.8f, true, 0.0f},
      {"stopped, at exactly 1.0 it stays stopped", 0.3f, 1.0f, true, 0.0f},
      {"stopped, beyond 1.0 it walks again", 0.3f, 1.2f, false, 2.0f},
      {"walking, at 0.55 it walks on with the speed it had", 3.0f, 0.55f, false, 2.0f},
      {"walking, at exactly 0.5 it walks on", 3.0f, 0.5f, false, 2.0f},
      {"walking, below 0.5 it stops", 3.0f, 0.45f, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A scene left over from another case would bring its stopped or walking state along, and that
    // state decides the result between 0.5 and 1.0.
    Scene fx;
    fx.aheadBy(c.first);
    if (c.second > 0) fx.aheadBy(c.second);
    EXPECT_EQ(fx.agent->isStopped(), c.stopped);
    EXPECT_NEAR(fx.speed(), c.speed, 1e-4f);
  }
}

TEST(Following, AStoppedFollowerStaysPutWhileTheTargetStaysInTheBand) {
  Scene fx;
  fx.aheadBy(0.3f);
  Vec3 at = fx.follower.transform().position();
  // Each call places the target 0.8 from the follower again, inside the band from 0.5 to 1.0. The
  // 0.3 above stopped the follower first, so none of the thirty frames may set it moving.
  for (int i = 0; i < 30; ++i) fx.aheadBy(0.8f);
  EXPECT_EQ(fx.follower.transform().position(), at);
  EXPECT_TRUE(fx.agent->isStopped());
}

TEST(Following, WithoutItsTargetAgentOrAnimatorItDoesNothing) {
  struct Case {
    const char* what;
    bool target, agent, animator, targetGone;
  };
  const Case cases[] = {
      {"no target", false, true, true, false},
      {"no agent", true, false, true, false},
      {"no animator", true, true, false, false},
      {"a target that is gone", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrototypeFixture fx;
    fx.floor();
    auto& target = fx.object("Target");
    target.transform().setPosition({0, 0.5f, 5});
    auto& follower = fx.object("Follower");
    follower.transform().setPosition({0, 0.5f, 0});
    engine::NavMeshAgent* agent =
        c.agent
            ? &follower.addComponent<engine::NavMeshAgent>(engine::NavMeshAgentSettings{.baseOffset = 0.5f})
            : nullptr;
    engine::Animator* animator = c.animator ? &follower.addComponent<engine::Animator>() : nullptr;
    // A value the component would not produce by itself: a write of 0 or of the walking speed
    // would show up as a change from 7.
    if (animator) animator->setFloat("Speed", 7.0f);
    auto& following = follower.addComponent<game::Following>();
    if (c.target) following.player = engine::Ref<engine::GameObject>(target);
    // The reference was assigned while the target still existed, so this case differs from the
    // first one, where it was never set.
    if (c.targetGone) fx.engine.destroyImmediate(target);
    fx.step(1.0);
    EXPECT_EQ(follower.transform().position(), Vec3(0, 0.5f, 0));
    // Without an animator the agent must not get a path either: one missing part holds back the
    // whole behaviour, not just the Speed value.
    if (agent) {
      EXPECT_FALSE(agent->hasPath());
    }
    if (animator) {
      EXPECT_EQ(animator->getFloat("Speed"), 7.0f);
    }
  }
}

TEST(Following, ReachesATargetBehindAnObstacleAndSetsOutAgainWhenItMoves) {
  Scene fx;
  // 6 wide and 0.5 deep, straight across the way.
  auto& wall = fx.object("Wall");
  wall.transform().setPosition({0, 1, 3});
  wall.addComponent<engine::BoxCollider>(engine::BoxCollider::Settings{.size = {6, 2, 0.5f}});

  bool crossedWall = false, walkedAtFullSpeed = false;
  for (int i = 0; i < 8 * 60; ++i) {
    fx.frame();
    Vec3 p = fx.follower.transform().position();
    // The wall's footprint: x from -3 to 3, and z from 2.75 to 3.25. The check follows the centre
    // of the follower, not its outline.
    if (std::fabs(p.x) < 3.0f && std::fabs(p.z - 3.0f) < 0.25f) crossedWall = true;
    if (std::fabs(fx.speed() - 2.0f) < 1e-4f) walkedAtFullSpeed = true;
  }
  EXPECT_FALSE(crossedWall);
  EXPECT_TRUE(walkedAtFullSpeed);
  EXPECT_TRUE(fx.agent->isStopped());
  EXPECT_EQ(fx.speed(), 0.0f);
  Vec3 p = fx.follower.transform().position();
  // It stopped on arriving closer than 0.5, having slowed to a crawl over the last 0.6.
  EXPECT_LT(glm::distance(p, Vec3(0, 0.5f, 6)), 0.5f);
  // The lower bound catches a follower that coasts on after crossing 0.5, which the upper bound
  // alone would accept.
  EXPECT_GT(glm::distance(p, Vec3(0, 0.5f, 6)), 0.45f);
  EXPECT_GT(p.z, 3.25f) << "it is on the target's side of the wall";

  fx.target.transform().setPosition({0, 0.5f, 9});
  // The follower waits near z = 5.5, so the target is now about 3.5 away, beyond the 1.0 that ends
  // a stop. One frame is enough to release it.
  fx.frame();
  EXPECT_FALSE(fx.agent->isStopped());
  // At 2 units per second this allows 6 units of travel, while only about 3 are needed, which
  // leaves time for slowing down.
  fx.step(3.0);
  EXPECT_TRUE(fx.agent->isStopped());
  EXPECT_LT(glm::distance(fx.follower.transform().position(), Vec3(0, 0.5f, 9)), 0.5f);
}
