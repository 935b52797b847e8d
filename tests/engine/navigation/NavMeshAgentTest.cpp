/*
 * Puts walkers on floors and walls made of box colliders and checks the path they get and how they
 * move along it. A call to setDestination answers at once with a path, its length and a wanted
 * velocity, while position and velocity change in the frames that follow. Each scene is therefore
 * laid out first, then a destination is set, then frames run. Distances are exact where the way is
 * straight and bounded where it bends or where mesh cells round an edge.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/navigation/NavScene.h"

using namespace nav_test;
using testing_support::SceneFixture;

namespace {

// The tolerance holds for each axis by itself, not for the distance between the points. A
// tolerance of 0 asks for equal values.
void expectNear(Vec3 a, Vec3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Frames of the fixture's fixed time, the destination set again before each as a follower would.
void walk(SceneFixture& fx, NavMeshAgent& agent, Vec3 target, int frames) {
  for (int i = 0; i < frames; ++i) {
    // The result is dropped, so a destination that fails here shows only in what the caller checks
    // afterwards.
    agent.setDestination(target);
    fx.frame();
  }
}

}  // namespace

TEST(NavMeshAgent, WalksAroundAWallToATargetBehindIt) {
  SceneFixture fx;
  addFloor(fx);
  // 6 wide, 0.5 deep, straight across the line from the walker to the target.
  addBlock(fx, "Wall", {0, 1, 0}, {6, 2, 0.5f});
  NavMeshAgent& agent = addWalker(fx, 0, -4, {.speed = 2.0f});
  Vec3 target{0, 0.5f, 4};

  ASSERT_TRUE(agent.setDestination(target));
  // The straight line is 8 long, and even a path touching the wall's corners at (3, -0.25) and (3,
  // 0.25) would be 2 x 4.80 + 0.5 = 10.1, so a length above 10 shows a detour.
  EXPECT_TRUE(agent.hasPath());
  // Straight through the wall it is 8; round its end, 0.3 clear of it, at most 2 x 5.19 + 0.5 + 0.6.
  EXPECT_GT(agent.remainingDistance(), 10.0f);
  EXPECT_LT(agent.remainingDistance(), 10.7f);
  // The target was given at the pivot's height, 0.5, but the destination is the point on the mesh
  // below it, at y = 0.
  expectNear(agent.destination(), {0, 0, 4}, 1e-4f);

  bool enteredWall = false;
  // Eight seconds at 2 units/s cover up to 16 units, so a path below 10.7 leaves time to arrive
  // and then stand at the end.
  for (int i = 0; i < 8 * 60; ++i) {
    agent.setDestination(target);
    fx.frame();
    Vec3 p = agent.transform().position();
    // Tests the walker's centre against the wall's footprint, half of 6 and half of 0.5 either
    // side of the origin.
    if (std::fabs(p.x) < 3.0f && std::fabs(p.z) < 0.25f) enteredWall = true;
    EXPECT_FLOAT_EQ(p.y, 0.5f) << "it stays on the floor";
  }
  EXPECT_FALSE(enteredWall);
  expectNear(agent.transform().position(), {0, 0.5f, 4}, 0.02f);
  // The destination was set again in every frame after the arrival too, and that must not start it
  // moving again.
  EXPECT_FLOAT_EQ(agent.remainingDistance(), 0.0f);
  expectNear(agent.velocity(), Vec3(0.0f), 1e-6f);
  expectNear(agent.desiredVelocity(), Vec3(0.0f), 1e-6f);
}

TEST(NavMeshAgent, AcceleratesToItsSpeedAlongThePathAndSlowsForTheEnd) {
  SceneFixture fx;
  addFloor(fx);
  NavMeshAgent& agent = addWalker(fx, 0, -4, {.speed = 2.0f, .acceleration = 8.0f});
  ASSERT_TRUE(agent.setDestination({0, 0.5f, 4}));
  EXPECT_FLOAT_EQ(agent.remainingDistance(), 8.0f);
  // The wanted velocity comes from the path and is at full speed at once; the actual one is still
  // zero, as no frame has run.
  expectNear(agent.desiredVelocity(), {0, 0, 2}, 1e-5f);
  expectNear(agent.velocity(), Vec3(0.0f), 0.0f);

  fx.frame();
  // 8 units/s² for 1/60 s.
  expectNear(agent.velocity(), {0, 0, 0.13333f}, 1e-4f);
  // With the frame above this makes one second. Reaching 2 units/s at 8 units/s² takes 0.25 s, or
  // 15 frames, and the end is still over 6 units away.
  walk(fx, agent, {0, 0.5f, 4}, 59);
  expectNear(agent.velocity(), {0, 0, 2}, 1e-4f);

  // It slows over the last stretch: with 2 units/s and 8 units/s², over the last 0.25 (its braking
  // distance) or 0.6 (two radii), whichever is longer.
  agent.transform().setPosition({0, 0.5f, 3.7f});
  ASSERT_TRUE(agent.setDestination({0, 0.5f, 4}));
  EXPECT_NEAR(agent.remainingDistance(), 0.3f, 1e-5f);
  // With 0.3 left of a 0.6 stretch the speed is 2 x 0.3 / 0.6 = 1. Slowing over 0.25 would still
  // give 2 here.
  expectNear(agent.desiredVelocity(), {0, 0, 1}, 1e-4f);
}

TEST(NavMeshAgent, StopHaltsItWhereItStandsAndResumeWalksOn) {
  SceneFixture fx;
  addFloor(fx);
  NavMeshAgent& agent = addWalker(fx, 0, -4, {.speed = 2.0f});
  Vec3 target{0, 0.5f, 4};
  // One second at 2 units/s covers at most 2 of the 8 units, so it is stopped well before the end.
  walk(fx, agent, target, 60);
  Vec3 halted = agent.transform().position();
  float left = agent.remainingDistance();

  agent.stop();
  EXPECT_TRUE(agent.isStopped());
  walk(fx, agent, target, 30);
  // The place was taken before stop(), so an exact match means it does not glide on while braking.
  EXPECT_EQ(agent.transform().position(), halted);
  EXPECT_FLOAT_EQ(agent.remainingDistance(), left) << "its path stays";
  expectNear(agent.velocity(), Vec3(0.0f), 0.0f);
  // What the path asks for stays readable.
  expectNear(agent.desiredVelocity(), {0, 0, 2}, 1e-4f);

  // A stopped agent's path keeps up with a moving destination.
  target = {0, 0.5f, 6};
  agent.setDestination(target);
  // The new target lies 2 further along the same straight line, and the length follows without a
  // frame having run.
  EXPECT_FLOAT_EQ(agent.remainingDistance(), left + 2.0f);

  agent.resume();
  EXPECT_FALSE(agent.isStopped());
  walk(fx, agent, target, 30);
  // Half a second at full speed would be 1 unit; asking for half of that leaves room to speed up
  // from rest.
  EXPECT_GT(agent.transform().position().z, halted.z + 0.5f);
}

TEST(NavMeshAgent, StopsItsStoppingDistanceShortAndTurnsTheWayItWalks) {
  SceneFixture fx;
  addFloor(fx);
  NavMeshAgent& agent = addWalker(fx, -4, 0, {.speed = 2.0f, .stoppingDistance = 1.0f});
  walk(fx, agent, {4, 0.5f, 0}, 6 * 60);
  expectNear(agent.transform().position(), {3, 0.5f, 0}, 0.02f);
  // The distance is measured to the destination itself, so it stays at 1 when the walker stops at
  // x = 3.
  EXPECT_NEAR(agent.remainingDistance(), 1.0f, 0.02f);
  expectNear(agent.transform().forward(), {1, 0, 0}, 1e-4f);

  // updateRotation off leaves its rotation to others.
  NavMeshAgent& still = addWalker(fx, -4, 3, {.speed = 2.0f, .updateRotation = false});
  walk(fx, still, {4, 0.5f, 3}, 60);
  expectNear(still.transform().forward(), {0, 0, 1}, 1e-6f);
}

TEST(NavMeshAgent, AnObjectMovedByOtherCodeTakesItsNewPlace) {
  SceneFixture fx;
  addFloor(fx);
  NavMeshAgent& agent = addWalker(fx, 0, -4, {.speed = 2.0f});
  // Walking first gives the agent a path and a speed from its old place, which the move below must
  // override.
  walk(fx, agent, {0, 0.5f, 4}, 30);
  agent.transform().setPosition({5, 0.5f, 4});
  ASSERT_TRUE(agent.setDestination({0, 0.5f, 4}));
  EXPECT_FLOAT_EQ(agent.remainingDistance(), 5.0f);
  fx.frame();
  EXPECT_LT(agent.transform().position().x, 5.0f) << "it walks on from its new place";

  ASSERT_TRUE(agent.warp({-2, 3, -2}));
  // The warp was asked for at y = 3 and lands on the floor, with the pivot 0.5 above it.
  expectNear(agent.transform().position(), {-2, 0.5f, -2}, 1e-5f);
  EXPECT_FALSE(agent.hasPath()) << "a warp drops the path";
}

TEST(NavMeshAgent, WithoutAMeshOrAPlaceOnItNothingMoves) {
  struct Case {
    const char* what;
    bool floor;
    Vec3 start;
    Vec3 target;
  };
  const Case cases[] = {
      {"no ground in the scene", false, {0, 0.5f, 0}, {3, 0.5f, 0}},
      {"the agent far above the floor", true, {0, 20, 0}, {3, 0.5f, 0}},
      {"the destination far off the floor", true, {0, 0.5f, 0}, {40, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture fx;
    if (c.floor) addFloor(fx);
    NavMeshAgent& agent = addWalker(fx, 0, 0);
    // Replaces the place addWalker chose, so the agent can start off the mesh. The floor reaches
    // 10 from the centre, which puts x = 40 far outside it.
    agent.transform().setPosition(c.start);
    EXPECT_FALSE(agent.setDestination(c.target));
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 0.0f);
    expectNear(agent.desiredVelocity(), Vec3(0.0f), 0.0f);
    for (int i = 0; i < 30; ++i) fx.frame();
    EXPECT_EQ(agent.transform().position().x, c.start.x);
    EXPECT_EQ(agent.transform().position().z, c.start.z);
  }
}

TEST(NavMeshAgent, ADestinationItCannotReachEndsItsPathAtTheNearestReachablePoint) {
  SceneFixture fx;
  addFloor(fx);
  // A closed pen of four walls around (0, 0); its inside is 4 x 4.
  addBlock(fx, "North", {0, 1, 2.25f}, {5, 2, 0.5f});
  addBlock(fx, "South", {0, 1, -2.25f}, {5, 2, 0.5f});
  addBlock(fx, "East", {2.25f, 1, 0}, {0.5f, 2, 4});
  addBlock(fx, "West", {-2.25f, 1, 0}, {0.5f, 2, 4});
  NavMeshAgent& agent = addWalker(fx, 6, 0, {.speed = 3.0f});
  // The floor inside the pen is ground but cut off, so the call succeeds with a path that ends
  // early, unlike a destination off the mesh, which fails.
  ASSERT_TRUE(agent.setDestination({0, 0.5f, 0}));
  // Outside the east wall (its outer side at x = 2.5), kept the radius away from it.
  EXPECT_NEAR(agent.destination().x, 2.8f, 0.11f);
  EXPECT_NEAR(agent.destination().z, 0.0f, 0.11f);
  walk(fx, agent, {0, 0.5f, 0}, 4 * 60);
  EXPECT_NEAR(agent.transform().position().x, 2.8f, 0.11f);
  // What remains is measured to the reachable end of the path, not to the point asked for, so it
  // comes down to zero outside the wall.
  EXPECT_NEAR(agent.remainingDistance(), 0.0f, 0.02f);
}
