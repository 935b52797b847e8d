/*
 * Checks how the four arena walls close in during a match, from 50 units out to 40 in the first
 * step and to 5 after the fourth. The fixture starts a quiet one-enemy match, and each test then
 * sets the match clock just short of a chosen time and runs one frame over it. The clock decides
 * when a step starts, while the tweens advance by the frame lengths, so a jump of the clock alone
 * moves no wall. Results are read from wallIndex, from the wall transforms and from physics
 * queries.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/timing/Ease.h"
#include "game/GameFixture.h"
#include "game/prototype/GameManager.h"

using namespace game;
using testing_support::GameFixture;

namespace {

struct WallFixture : GameFixture {
  WallFixture() {
    am().enemyNum = 1;
    am().mobCount = 0;
    GameManager::instance->GameEndFlag = true;
    am().startGame();
    frame();
  }
  // The next frame brings the match clock to t.
  void frameTo(float t, float dt = 0.5f) {
    // Only the last dt is really simulated: frameTo(60.5f) sets 60.0 and runs half a second,
    // however far the clock jumped.
    am().crntTime = t - dt;
    engine.frame(dt);
  }
  engine::Transform& wall(int i) { return *am().boxWalls[static_cast<std::size_t>(i)]; }
  std::vector<std::string> wallsAt(engine::Vec3 p) {
    std::vector<std::string> out;
    // The layer mask keeps cubes and other colliders out of the result, so an empty list means
    // that no wall is at p.
    for (auto* c : engine.system<engine::Physics>().overlapBox(
             p, engine::Vec3(0.05f), engine::kIdentityRotation, engine::Layers::bit(engine::Layers::kWall)))
      out.push_back(c->gameObject().name());
    return out;
  }
};

}  // namespace

TEST(ArenaWalls, FirstStepStartsOnTheFirstFrameAfterSixtySecondsWithItsLogLine) {
  WallFixture fx;
  engine::LogCapture log;
  fx.frameTo(60.0f);
  EXPECT_EQ(fx.am().wallIndex, 0);
  EXPECT_FLOAT_EQ(fx.am().getWallSize(), 50.0f);
  fx.engine.frame(0.5f);
  EXPECT_EQ(fx.am().wallIndex, 1);
  EXPECT_TRUE(log.contains("60秒 40まで縮小します"));
}

TEST(ArenaWalls, WallSizeFollowsTheEaseOfTheRunningStep) {
  WallFixture fx;
  fx.frameTo(60.25f, 0.25f);  // step 0 starts and its tweens take that frame's first quarter second
  ASSERT_EQ(fx.am().wallIndex, 1);
  float last = 50.0f;
  for (int i = 1; i <= 40; ++i) {
    fx.engine.frame(0.25f);
    // The starting frame already gave the tweens 0.25 s, hence i + 1. At i = 1, t is 0.05,
    // out-quad gives 0.0975 and the size is 49.025; from i = 39 on t stays at 1.
    float t = std::min(1.0f, 0.25f * static_cast<float>(i + 1) / 10.0f);
    float expected = 50.0f + (40.0f - 50.0f) * engine::evaluate(engine::Ease::OutQuad, t);
    EXPECT_NEAR(fx.am().getWallSize(), expected, 0.02f) << "after " << 0.25f * i << " s";
    EXPECT_LE(fx.am().getWallSize(), last + 1e-5f);
    last = fx.am().getWallSize();
  }
  // All four walls moved and stretched together.
  EXPECT_NEAR(fx.wall(1).localPosition().x, 40.0f, 1e-3f);
  EXPECT_NEAR(fx.wall(2).localPosition().z, -40.0f, 1e-3f);
  EXPECT_NEAR(fx.wall(3).localPosition().x, -40.0f, 1e-3f);
  // A wall is as long as the arena is wide, twice the distance of 40.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(fx.wall(i).localScale().x, 80.0f, 1e-3f);
}

TEST(ArenaWalls, OneStepPerFrameAfterALongFrame) {
  WallFixture fx;
  fx.frameTo(61.0f);
  fx.frameTo(70.5f);  // step 0 done
  ASSERT_EQ(fx.am().wallIndex, 1);
  fx.am().crntTime = 70.0f;
  fx.engine.frame(25.0f);  // to 95: steps 1 and 2 are both due
  EXPECT_EQ(fx.am().wallIndex, 2);
  fx.engine.frame(0.01f);
  EXPECT_EQ(fx.am().wallIndex, 3);
}

TEST(ArenaWalls, NothingAfterTheFourthStep) {
  WallFixture fx;
  // Each time lies past one more step's start, and as a frame starts one step at most, four calls
  // are needed to reach index 4.
  for (float t : {61.0f, 76.0f, 91.0f, 106.0f}) fx.frameTo(t);
  ASSERT_EQ(fx.am().wallIndex, 4);
  // Fifteen seconds let the last tween run out before the final size is read.
  for (int i = 0; i < 30; ++i) fx.engine.frame(0.5f);
  EXPECT_EQ(fx.am().wallIndex, 4);
  EXPECT_NEAR(fx.am().getWallSize(), 5.0f, 1e-3f);
  fx.frameTo(300.0f);
  EXPECT_NEAR(fx.am().getWallSize(), 5.0f, 1e-3f);
}

TEST(ArenaWalls, ReturnToTheTitleDuringAStepLeavesFullSizeActiveWalls) {
  WallFixture fx;
  fx.frameTo(60.5f);
  fx.step(3.0);
  ASSERT_LT(fx.am().getWallSize(), 49.0f);
  fx.am().endGame(false);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(fx.wall(i).gameObject().activeSelf());
  fx.am().restart();
  // About 3.5 s of the ten-second step had run, so a surviving tween would still move the walls
  // during these six seconds.
  for (int k = 0; k < 3; ++k) {
    fx.step(2.0);
    EXPECT_FLOAT_EQ(fx.am().getWallSize(), 50.0f);  // no tween is left to move them
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(fx.wall(i).gameObject().activeSelf());
      EXPECT_FLOAT_EQ(fx.wall(i).localScale().x, 100.0f);
    }
  }
}

TEST(ArenaWalls, CollidersFollowTheWallsAsTheyCloseIn) {
  WallFixture fx;
  EXPECT_EQ(fx.wallsAt({49.95f, 0, 0}), (std::vector<std::string>{"wall1"}));
  EXPECT_TRUE(fx.wallsAt({39.95f, 0, 0}).empty());
  fx.frameTo(60.5f);
  fx.step(10.5);
  EXPECT_EQ(fx.wallsAt({39.95f, 0, 0}), (std::vector<std::string>{"wall1"}));
  EXPECT_EQ(fx.wallsAt({0, 0, -39.95f}), (std::vector<std::string>{"wall2"}));
  EXPECT_TRUE(fx.wallsAt({49.95f, 0, 0}).empty());
  // Shortened with the arena: wall1 now spans z in [-40, 40].
  EXPECT_EQ(fx.wallsAt({39.95f, 0, 39.0f}), (std::vector<std::string>{"wall1"}));
  EXPECT_TRUE(fx.wallsAt({39.95f, 0, 45.0f}).empty());
}
