#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/Input.h"
#include "game/GameFixture.h"
#include "game/actors/ActorBase.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/prototype/GameManager.h"

using namespace game;
using engine::Vec2;
using engine::Vec3;
using testing_support::GameFixture;

namespace {

// A match whose contacts change nothing, steered through the real on-screen joystick.
struct SteeringFixture : GameFixture {
  static constexpr float kStickRadius = 160.0f;  // canvas units, = pixels on the 1080 x 1920 screen
  const Vec2 kThumb{540, 500};

  SteeringFixture() {
    GameManager::instance->GameEndFlag = true;
    am().enemyNum = 1;
    am().mobCount = 0;
    am().startGame();
    frame();
  }
  engine::Input& input() { return engine.system<engine::Input>(); }
  Vec3 root() { return am().playerActor->transform().position(); }
  // Finger down on the stick area, then dragged by a fraction of the stick's radius at an angle.
  void push(float fraction, float degrees) {
    input().pointerDown(1, kThumb);
    frame();
    float a = glm::radians(degrees);
    input().pointerMove(1, kThumb + fraction * kStickRadius * Vec2(std::cos(a), std::sin(a)));
    frame();
  }
  void release() {
    input().pointerUp(1, kThumb);
    frame();
  }
};

}  // namespace

TEST(Steering, StickAtRestLeavesTheTeamWhereItIs) {
  SteeringFixture fx;
  Vec3 before = fx.root();
  fx.step(1.0);
  EXPECT_NEAR(glm::length(fx.root() - before), 0.0f, 1e-6f);
  fx.input().pointerDown(1, fx.kThumb);  // a finger that does not move is a stick at rest too
  fx.step(0.5);
  EXPECT_NEAR(glm::length(fx.root() - before), 0.0f, 1e-6f);
}

TEST(Steering, ASmallPushGivesTheFullSpeed) {
  SteeringFixture fx;
  fx.push(0.05f, 0);
  Vec3 before = fx.root();
  for (int i = 0; i < 60; ++i) fx.frame();
  Vec3 moved = fx.root() - before;
  EXPECT_NEAR(moved.x, 5.0f, 0.01f);
  EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
  EXPECT_NEAR(moved.y, 0.0f, 1e-6f);
}

TEST(Steering, DirectionBendsTowardTheNearestAxis) {
  struct Case {
    float stick, moved;
  };
  for (Case c : {Case{30, 18.43f}, Case{10, 1.77f}, Case{45, 45.0f}, Case{60, 71.57f}, Case{80, 88.23f}}) {
    SteeringFixture fx;
    fx.push(0.5f, c.stick);
    Vec3 before = fx.root();
    fx.step(0.5);
    Vec3 d = fx.root() - before;
    EXPECT_NEAR(glm::degrees(std::atan2(d.z, d.x)), c.moved, 0.05f) << "stick at " << c.stick;
    EXPECT_NEAR(std::hypot(d.x, d.z), 2.5f, 0.01f);
  }
}

TEST(Steering, ATenthOfASecondMovesHalfAUnit) {
  SteeringFixture fx;
  fx.push(0.7f, 90);
  Vec3 before = fx.root();
  fx.engine.frame(0.1f);
  EXPECT_NEAR(fx.root().z - before.z, 0.5f, 1e-4f);
}

TEST(Steering, OnlyTheFirstFingerSteers) {
  // A second thumb on a phone (or a palm) lands on the stick area and slides: the stick stays with the
  // first finger, and lifting the first finger stops the team even while the second is still down.
  SteeringFixture fx;
  fx.push(0.7f, 90);
  const Vec2 second = fx.kThumb + Vec2(300, -200);
  fx.input().pointerDown(2, second);
  fx.frame();
  Vec3 before = fx.root();
  for (int i = 0; i < 30; ++i) {
    fx.input().pointerMove(2, second + Vec2(-20.0f * float(i), 0));
    fx.frame();
  }
  Vec3 moved = fx.root() - before;
  EXPECT_NEAR(moved.z, 2.5f, 0.01f);
  EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
  fx.release();
  before = fx.root();
  fx.input().pointerMove(2, second + Vec2(0, 300));
  fx.step(0.5);
  EXPECT_NEAR(glm::length(fx.root() - before), 0.0f, 1e-6f);
}

TEST(Steering, KeyboardDrivesTheSameStick) {
  SteeringFixture fx;
  fx.input().keyDown(engine::Key::Left);
  fx.frame();
  Vec3 before = fx.root();
  fx.step(0.5);
  EXPECT_NEAR(fx.root().x - before.x, -2.5f, 0.01f);
  fx.input().keyUp(engine::Key::Left);
  fx.frame();
  before = fx.root();
  fx.step(0.5);
  EXPECT_NEAR(glm::length(fx.root() - before), 0.0f, 1e-6f);
}

TEST(Steering, NoEffectOnceTheMatchHasEnded) {
  SteeringFixture fx;
  fx.push(0.5f, 0);
  fx.am().endGame(true);
  EXPECT_FALSE(fx.am().jpc->isActive);
  Vec3 before = fx.root();
  fx.step(1.0);
  EXPECT_NEAR(glm::length(fx.root() - before), 0.0f, 1e-6f);
}
