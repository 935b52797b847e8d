/*
 * Checks how a camera maps world points to the viewport and the screen, which camera counts as the
 * main one, and how a follower eases a camera toward a rig. The projection tests compare against
 * positions worked out by trigonometry. The follow tests set a rig, run frames through the scene
 * fixture and then read the camera's position, because the follower moves the camera during a
 * frame and not when the rig is set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/Screen.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/RenderFixture.h"

using namespace engine;
using testing_support::RenderScene;

namespace {

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST(CameraProjection, KnownPointsLandWhereThePerspectiveSays) {
  RenderScene fx;  // phone screen: 1080 x 1920
  Camera& cam = fx.camera({0, 0, 0}, {0, 0, 1}, {.fieldOfView = 60});
  // The field of view is the full vertical angle, so half of it, 30 degrees, gives the half
  // height: 10 * tan(30) = 5.77 at depth 10. The width follows from the screen's shape: 5.77 *
  // 1080 / 1920 = 3.25.
  const float halfH = 10.0f * std::tan(glm::radians(30.0f));
  const float halfW = halfH * 1080.0f / 1920.0f;
  struct Case {
    const char* what;
    Vec3 world;
    Vec3 viewport;
  };
  const Case cases[] = {
      {"centre", {0, 0, 10}, {0.5f, 0.5f, 10}},
      {"top edge", {0, halfH, 10}, {0.5f, 1.0f, 10}},
      {"bottom edge", {0, -halfH, 10}, {0.5f, 0.0f, 10}},
      {"right edge (+x is right)", {halfW, 0, 10}, {1.0f, 0.5f, 10}},
      {"left edge", {-halfW, 0, 10}, {0.0f, 0.5f, 10}},
      {"top-right corner, twice as far", {2 * halfW, 2 * halfH, 20}, {1.0f, 1.0f, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectNear(cam.worldToViewportPoint(c.world), c.viewport);
  }
  // The tolerance is wider here because the results are in pixels: a tiny viewport error grows by
  // up to 1920 times.
  expectNear(cam.worldToScreenPoint({halfW, halfH, 10}), {1080, 1920, 10}, 0.05f);
  expectNear(cam.worldToScreenPoint({0, 0, 10}), {540, 960, 10}, 0.05f);
}

TEST(CameraProjection, PointsBehindTheCameraHaveNegativeDepth) {
  RenderScene fx;
  Camera& cam = fx.camera({0, 0, 0}, {0, 0, 1});
  EXPECT_NEAR(cam.worldToViewportPoint({0, 0, -5}).z, -5.0f, 1e-4f);
  EXPECT_LT(cam.worldToViewportPoint({1, 2, -0.5f}).z, 0.0f);
  // In the camera's own plane the result stays finite.
  Vec3 side = cam.worldToViewportPoint({1, 0, 0});
  EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));
  EXPECT_NEAR(side.z, 0.0f, 1e-6f);
}

TEST(CameraProjection, FollowsTheCameraPoseAndTheScreenShape) {
  RenderScene fx;
  // Behind and above, looking down at the origin, the way the game's camera looks at a team.
  Camera& cam = fx.camera({0, 10, -10}, {0, 0, 0});
  // The camera looks straight at the origin, so the depth is the plain distance, sqrt(10*10 +
  // 10*10) = 14.14.
  expectNear(cam.worldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, std::sqrt(200.0f)});
  Vec3 right = cam.worldToViewportPoint({1, 0, 0});
  Vec3 ahead = cam.worldToViewportPoint({0, 0, 3});
  EXPECT_GT(right.x, 0.5f);
  EXPECT_GT(ahead.y, 0.5f) << "farther along +z is higher on screen";

  // A wider screen squeezes the same point toward the centre horizontally, not vertically.
  Vec3 before = cam.worldToViewportPoint({2, 1, 1});
  // Width over height goes from 0.56 to 1.78 while the vertical angle stays, so x offsets from the
  // centre shrink about 3.2 times and y is untouched.
  fx.engine.system<Screen>().setSize(1920, 1080);
  Vec3 after = cam.worldToViewportPoint({2, 1, 1});
  EXPECT_LT(std::abs(after.x - 0.5f), std::abs(before.x - 0.5f));
  EXPECT_NEAR(after.y, before.y, 1e-5f);
  // The z of a viewport point is its depth, which is what lets the way back find the one world
  // point on that line of sight.
  expectNear(cam.viewportToWorldPoint(after), {2, 1, 1});
}

TEST(CameraMain, IsTheEnabledCameraOfLowestDepthFirstMadeAmongEquals) {
  RenderScene fx;
  EXPECT_EQ(Camera::main(fx.engine), nullptr);
  Camera& a = fx.camera({0, 0, 0}, {0, 0, 1}, {.depth = 1});
  Camera& b = fx.camera({0, 0, 0}, {0, 0, 1}, {.depth = 0});
  Camera& c = fx.camera({0, 0, 0}, {0, 0, 1}, {.depth = 0});
  EXPECT_EQ(Camera::main(fx.engine), &b);
  b.setEnabled(false);
  EXPECT_EQ(Camera::main(fx.engine), &c);
  b.setEnabled(true);
  EXPECT_EQ(Camera::main(fx.engine), &b) << "re-enabling keeps the creation order";
  // Deactivating the object takes its camera out of the choice just as disabling the component
  // does, which leaves a despite its higher depth.
  b.gameObject().setActive(false);
  c.gameObject().setActive(false);
  EXPECT_EQ(Camera::main(fx.engine), &a);
  fx.engine.destroyImmediate(a.gameObject());
  EXPECT_EQ(Camera::main(fx.engine), nullptr);
}

namespace {

// The fixture shared by the follow tests: two rigs and a camera that starts at the origin. The
// scene must stay the first member, since the initializers below it create their objects in it.
struct FollowRun {
  RenderScene fx;
  GameObject& rigA = fx.object("rig A");
  GameObject& rigB = fx.object("rig B");
  Camera& cam = fx.camera({0, 0, 0}, {0, 0, 1});
  CameraFollow& follow =
      cam.gameObject().addComponent<CameraFollow>(CameraFollowSettings{.positionSharpness = 3});
  FollowRun() {
    rigA.transform().setPosition({0, 10, -10});
    rigA.transform().setRotation(eulerDegrees({50, 0, 0}));
    rigB.transform().setPosition({20, 5, 0});
    rigB.transform().setRotation(eulerDegrees({30, 90, 0}));
  }
  Vec3 position() const { return cam.transform().position(); }
};

}  // namespace

TEST(CameraFollowRig, EasesTowardTheRigAtTheSamePaceWhateverTheFrameRate) {
  FollowRun slow, fast;
  slow.follow.setRig(&slow.rigA.transform());
  fast.follow.setRig(&fast.rigA.transform());
  // Half a second is 10 frames here and 120 frames below. A gap that shrinks by exp(-3 * dt) per
  // frame multiplies up to exp(-1.5) in both, about 0.22, so 10.99 of the 14.14 units are covered.
  // The camera starts at the origin, so its length is the distance travelled.
  slow.fx.step(0.5, 1.0f / 20.0f);
  fast.fx.step(0.5, 1.0f / 240.0f);
  // After 0.5 s at sharpness 3 the gap is exp(-1.5) of the start.
  float expected = (1.0f - std::exp(-1.5f)) * glm::length(Vec3(0, 10, -10));
  EXPECT_NEAR(glm::length(slow.position()), expected, 0.01f);
  EXPECT_NEAR(glm::length(fast.position()), expected, 0.01f);
  EXPECT_LT(glm::distance(slow.position(), fast.position()), 0.01f);

  slow.fx.step(5.0, 1.0f / 20.0f);
  expectNear(slow.position(), {0, 10, -10}, 1e-3f);
  // A quaternion and its negative are the same rotation, hence the absolute value.
  EXPECT_GT(std::abs(glm::dot(slow.cam.transform().rotation(), slow.rigA.transform().rotation())), 0.9999f);
}

TEST(CameraFollowRig, SwitchingRigsBlendsFromWhereTheCameraIs) {
  FollowRun run;
  // With true the camera is on the rig after one frame, without easing.
  run.follow.setRig(&run.rigA.transform(), true);
  run.fx.frame();
  expectNear(run.position(), {0, 10, -10});

  run.follow.setRig(&run.rigB.transform());
  float gap = glm::distance(run.position(), Vec3(20, 5, 0));
  float lastStep = 0;
  // The gap is 22.9 units. At 60 frames a second the first step is 1 - exp(-0.05), about 4.9
  // percent of what remains, so a limit of 6 percent passes easing and catches a jump.
  for (int i = 0; i < 30; ++i) {
    Vec3 before = run.position();
    run.fx.frame();
    float step = glm::distance(before, run.position());
    EXPECT_LT(step, 0.06f * gap) << "no jump at frame " << i;
    if (i > 0) {
      EXPECT_LE(step, lastStep + 1e-4f) << "the approach slows down";
    }
    lastStep = step;
  }
  // A rig that goes away leaves the camera where it is.
  Vec3 where = run.position();
  run.fx.engine.destroyImmediate(run.rigB);
  run.fx.frame();
  expectNear(run.position(), where);
}

TEST(CameraFollowRig, AnOffsetShowsAtOnceAndLeavesTheEasingAlone) {
  FollowRun run;
  run.follow.setRig(&run.rigA.transform(), true);
  run.fx.frame();
  expectNear(run.position(), {0, 10, -10});

  run.follow.setOffset({0.3f, -0.2f, 0});
  run.fx.frame();
  // The offset is added along the world axes: the rig's 50-degree pitch does not turn it.
  expectNear(run.position(), {0.3f, 9.8f, -10});
  // Taken away again, the camera is back on the rig the next frame: the offset was never eased in.
  run.follow.setOffset({0, 0, 0});
  run.fx.frame();
  expectNear(run.position(), {0, 10, -10});

  // While the camera eases toward a moved rig, an offset rides on top of the same approach.
  FollowRun plain, shifted;
  for (FollowRun* r : {&plain, &shifted}) r->follow.setRig(&r->rigA.transform(), true);
  shifted.follow.setOffset({0, 0, 2});
  for (FollowRun* r : {&plain, &shifted}) {
    r->fx.frame();
    // The rig moves only after one frame has put both cameras on it, so both ease over the same 4
    // units and the offset is the sole difference left.
    r->rigA.transform().setPosition({4, 10, -10});
    r->fx.step(0.25);
  }
  Vec3 delta = shifted.position() - plain.position();
  expectNear(delta, {0, 0, 2});
}
