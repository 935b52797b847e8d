/*
 * Checks what a rendered frame contains: which cubes the cameras see, how draw calls are batched,
 * and how particles and trails live and die. The tests change the scene, run a frame, then read
 * visibility, bounds and the renderer's stats, which describe that last frame and not the scene as
 * it stands now. The order of change, frame and question therefore matters throughout. Expected
 * counts come from the numbers in each test's setup.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Layers.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;
using testing_support::RenderScene;

TEST(Culling, OnlyCubesInsideTheViewAreVisible) {
  RenderScene fx;
  fx.camera({0, 0, 0}, {0, 0, 1}, {.nearClipPlane = 0.3f, .farClipPlane = 100});
  struct Case {
    const char* what;
    Vec3 position;
    bool visible;
  };
  // At depth 10 the view reaches 3.25 units to each side. The straddling cube is centred 0.3
  // beyond that, so its inner face, half a unit nearer the middle, is still in view. The cube at z
  // 101 starts at 100.5, past the far plane, and the one at 0.5 spans 0 to 1, across the near
  // plane at 0.3.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, true},
      {"behind", {0, 0, -10}, false},
      {"far off to the right", {30, 0, 10}, false},
      {"above the view", {0, 30, 10}, false},
      {"straddling the left edge", {-0.3f - 10 * std::tan(glm::radians(30.0f)) * 1080 / 1920, 0, 10}, true},
      {"beyond the far plane", {0, 0, 101}, false},
      {"across the near plane", {0, 0, 0.5f}, true},
  };
  std::vector<MeshRenderer*> cubes;
  for (const Case& c : cases) cubes.push_back(&fx.cube(c.position));
  fx.frame();
  for (std::size_t i = 0; i < cubes.size(); ++i)
    EXPECT_EQ(cubes[i]->isVisible(), cases[i].visible) << cases[i].what;
  // The cubes ahead, on the left edge and across the near plane.
  EXPECT_EQ(fx.renderer().stats().instances, 3);
}

TEST(Culling, VisibilityFollowsMovesCamerasLayersAndEnabling) {
  RenderScene fx;
  Camera& cam = fx.camera({0, 0, 0}, {0, 0, 1});
  MeshRenderer& cube = fx.cube({0, 0, -10});
  fx.frame();
  EXPECT_FALSE(cube.isVisible());

  cube.transform().setPosition({0, 0, 10});
  fx.frame();
  EXPECT_TRUE(cube.isVisible()) << "a moved cube is culled at its new place";

  // Moving the parent moves the box too.
  auto& parent = fx.object("parent");
  cube.transform().setParent(&parent.transform());
  parent.transform().setPosition({0, 0, -30});
  fx.frame();
  EXPECT_FALSE(cube.isVisible());
  parent.transform().setPosition({0, 0, 0});
  fx.frame();
  EXPECT_TRUE(cube.isVisible());

  cube.setEnabled(false);
  // Disabling shows at once, before another frame, while enabling again needs a frame to cull the
  // cube anew.
  EXPECT_FALSE(cube.isVisible());
  fx.frame();
  EXPECT_FALSE(cube.isVisible());
  cube.setEnabled(true);
  fx.frame();
  EXPECT_TRUE(cube.isVisible());

  cube.gameObject().setLayer(Layers::kMob);
  cam.setCullingMask(Layers::mask({"Default", "Wall"}));
  fx.frame();
  EXPECT_FALSE(cube.isVisible()) << "outside the camera's culling mask";

  // A second camera that sees the layer makes it visible again.
  fx.camera({0, 0, 20}, {0, 0, 0}, {.depth = 1});
  fx.frame();
  EXPECT_TRUE(cube.isVisible());

  cam.setCullingMask(Layers::kEverything);
  // Deactivating the main camera makes the next one main, so the loop ends once no active camera
  // is left.
  for (Camera* c = Camera::main(fx.engine); c; c = Camera::main(fx.engine)) c->gameObject().setActive(false);
  fx.frame();
  EXPECT_FALSE(cube.isVisible()) << "no camera, nothing visible";
}

TEST(Culling, AFrameNotDrawnAnswersForWhereThingsStoodWhenItWasCulled) {
  RenderScene fx;
  fx.camera({0, 0, 0}, {0, 0, 1});
  auto& team = fx.object("team");
  auto& other = fx.object("other team");
  MeshRenderer& ahead = fx.cube({0, 0, 10});
  MeshRenderer& behind = fx.cube({0, 0, -10});
  MeshRenderer& member = fx.cube({0, 0, 12});
  member.transform().setParent(&team.transform());
  MeshRenderer& moved = fx.cube({0, 0, -12});
  fx.frame();

  // Everything changes after the frame: moves, turns, a parent's move, a change of parent, a new cube.
  ahead.transform().setPosition({0, 0, -10});
  behind.transform().setPosition({0, 0, 10});
  behind.transform().setRotation(eulerDegrees({0, 45, 0}));
  team.transform().setPosition({0, 0, -40});
  other.transform().setPosition({0, 0, 30});
  // With false the old world position is not kept. The local position set next places the cube at
  // 30 - 1 = 29 once a frame has taken it in.
  moved.transform().setParent(&other.transform(), false);
  moved.transform().setLocalPosition({0, 0, -1});
  MeshRenderer& late = fx.cube({0, 0, 10});
  struct Case {
    const char* what;
    MeshRenderer* cube;
    bool visible;
    Vec3 center;
  };
  // Visibility and centres are those of the frame already run. The late cube was in no frame, so
  // it answers not visible with a centre at the origin.
  const Case asked[] = {
      {"moved out of view", &ahead, true, {0, 0, 10}},
      {"moved and turned into view", &behind, false, {0, 0, -10}},
      {"its parent moved away", &member, true, {0, 0, 12}},
      {"given a new parent in view", &moved, false, {0, 0, -12}},
      {"made after the frame", &late, false, {0, 0, 0}},
  };
  // The stats are read among the answers: they count the same frame.
  EXPECT_EQ(fx.renderer().stats().instances, 2);
  for (const Case& c : asked) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.cube->isVisible(), c.visible);
    EXPECT_NEAR(c.cube->bounds().center.x, c.center.x, 1e-5f);
    EXPECT_NEAR(c.cube->bounds().center.z, c.center.z, 1e-5f);
  }
  // Asked again to show that reading visibility and bounds does not change the counts.
  EXPECT_EQ(fx.renderer().stats().instances, 2);

  // Turned off and on again after the frame, it was not culled in it.
  ahead.setEnabled(false);
  ahead.setEnabled(true);
  EXPECT_FALSE(ahead.isVisible());

  fx.frame();
  // The next frame takes in the changes. The team member keeps its local z of 12 under a parent at
  // -40, which gives -28.
  const Case next[] = {
      {"moved out of view", &ahead, false, {0, 0, -10}},
      {"moved and turned into view", &behind, true, {0, 0, 10}},
      {"its parent moved away", &member, false, {0, 0, -28}},
      {"given a new parent in view", &moved, true, {0, 0, 29}},
      {"made after the frame", &late, true, {0, 0, 10}},
  };
  for (const Case& c : next) {
    SCOPED_TRACE(std::string("next frame: ") + c.what);
    EXPECT_EQ(c.cube->isVisible(), c.visible);
    EXPECT_NEAR(c.cube->bounds().center.x, c.center.x, 1e-5f);
    EXPECT_NEAR(c.cube->bounds().center.z, c.center.z, 1e-5f);
  }
  EXPECT_EQ(fx.renderer().stats().instances, 3);
}

TEST(Batching, DrawCallsGrowWithMaterialsNotWithCubes) {
  RenderScene fx;
  // The camera stands about 144 units from the origin, so the far plane has to lie well beyond
  // that for the whole field to be counted.
  fx.camera({0, 80, -120}, {0, 0, 0}, {.farClipPlane = 1000});
  std::vector<std::shared_ptr<Material>> materials;
  for (int m = 0; m < 8; ++m) materials.push_back(Material::create({.color = {m / 8.0f, 0.5f, 0.5f, 1}}));
  // The grid is 60 wide and 50 deep, with 375 cubes for each material. Both the material and the
  // mesh copy depend on i, so the odd materials are used solely by cubes with their own mesh.
  // Their batches form only if meshes are compared by content and not by address.
  for (int i = 0; i < 3000; ++i) {
    auto& r = fx.cube({float(i % 60) - 30.0f, 0.0f, float(i / 60) - 25.0f}, materials[std::size_t(i % 8)]);
    // Each with its own copy of the cube's data: equal content still shares a batch.
    if (i % 2) r.setMesh(Mesh::cube());
  }
  fx.frame();
  EXPECT_EQ(fx.renderer().stats().instances, 3000);
  EXPECT_EQ(fx.renderer().stats().drawCalls, 8);

  // A different mesh is a batch of its own; one more camera draws every batch again.
  fx.cube({0, 0, 0}).setMesh(Mesh::quad());
  fx.frame();
  EXPECT_EQ(fx.renderer().stats().drawCalls, 9);
  fx.camera({0, 80, -120}, {0, 0, 0}, {.farClipPlane = 1000, .depth = 1});
  fx.frame();
  EXPECT_EQ(fx.renderer().stats().drawCalls, 18);
}

TEST(SharedMaterial, OneMaterialIsOneBatchAndOneState) {
  RenderScene fx;
  fx.camera({0, 0, -10}, {0, 0, 0});
  auto team = Material::create({.color = {1, 0, 0, 1}});
  MeshRenderer& a = fx.cube({-1, 0, 0}, team);
  MeshRenderer& b = fx.cube({1, 0, 0}, team);
  fx.cube({0, 2, 0});  // the default material
  fx.frame();
  // One call for the two team cubes and one for the cube with the default material.
  EXPECT_EQ(fx.renderer().stats().drawCalls, 2);
  team->setColor({0, 0, 1, 1});
  EXPECT_EQ(a.material(), b.material());
  EXPECT_EQ(b.material()->color(), (Color{0, 0, 1, 1}));
}

TEST(Particles, BurstFallsShrinksAndDiesAfterItsLifetime) {
  RenderScene fx;
  fx.camera({0, 2, -10}, {0, 0, 0});
  auto& emitter = fx.object("burst");
  emitter.transform().setPosition({0, 1, 0});
  auto& ps = emitter.addComponent<ParticleSystem>(ParticleSettings{
      .burstCount = 20, .lifetime = 0.5f, .startSpeed = 3.0f, .gravity = 10.0f, .coneAngle = 30});
  emitter.addComponent<ParticleSystemRenderer>(ParticleRendererSettings{.material = Material::create({})});
  EXPECT_FALSE(ps.isPlaying());
  ps.play();
  // The whole burst exists as soon as play returns, before a frame has run.
  EXPECT_EQ(ps.particleCount(), 20);
  fx.frame();
  EXPECT_EQ(fx.renderer().stats().instances, 20);
  EXPECT_EQ(fx.renderer().stats().drawCalls, 1);
  // The flattest direction in the cone still rises at 3 * cos(30) = 2.6, and one frame of gravity
  // takes away only about 0.17.
  for (const auto& p : ps.particles()) EXPECT_GT(p.velocity.y, 0.0f) << "a 30-degree cone points up";

  // With the frame before, 0.32 s have passed and gravity has taken about 3.2 off a start speed of
  // 3, so even a particle shot straight up is falling.
  fx.step(0.3);
  float lowest = 10;
  for (const auto& p : ps.particles()) lowest = std::min(lowest, p.velocity.y);
  EXPECT_LT(lowest, 0.0f) << "gravity turns them down";

  // This brings the age to about 0.57 s, past the lifetime of 0.5.
  fx.step(0.25);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(fx.renderer().stats().instances, 0);
}

TEST(Particles, BurstsRepeatFromTheSeedAndLeaveTheGameRandomAlone) {
  // Each call builds a new scene, so the game's random generator starts from the same state. Its
  // first value after the burst would differ between particle seeds if the burst drew from it.
  auto burstOf = [](std::uint32_t seed, float& gameRandom) {
    RenderScene fx;
    auto& ps =
        fx.object("burst").addComponent<ParticleSystem>(ParticleSettings{.burstCount = 5, .seed = seed});
    ps.play();
    gameRandom = fx.engine.random().value();
    return ps.particles();
  };
  float r1 = 0, r2 = 0, r3 = 0;
  auto a = burstOf(3, r1), b = burstOf(3, r2), c = burstOf(4, r3);
  ASSERT_EQ(a.size(), 5u);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].velocity, b[i].velocity);
  EXPECT_NE(a[0].velocity, c[0].velocity);
  // Seeds 3 and 4 give different particles yet the same game random value.
  EXPECT_EQ(r1, r3);
}

TEST(Trails, KeepTheLastSecondsOfThePathAndClearWhenDisabled) {
  RenderScene fx;
  fx.camera({0, 10, -10}, {0, 0, 0});
  auto& mover = fx.object("sky mob");
  auto& trail = mover.addComponent<TrailRenderer>(TrailSettings{.time = 0.25f, .minVertexDistance = 0.1f});
  for (int i = 0; i < 30; ++i) {
    mover.transform().setPosition({0.05f * float(i), 0, 0});
    fx.frame();
  }
  // A point every 0.1 units, 0.05 a frame, over the last 0.25 s (15 frames): about 8.
  EXPECT_GE(trail.points().size(), 6u);
  EXPECT_LE(trail.points().size(), 9u);
  double now = fx.engine.time().time();
  for (const auto& p : trail.points()) EXPECT_LE(now - p.time, 0.25 + 1e-9);
  EXPECT_EQ(fx.renderer().stats().drawCalls, 1);

  // Standing still, the path runs out.
  fx.step(0.5);
  // One point may remain at the resting place, but a single point makes no ribbon, hence no draw
  // call.
  EXPECT_LE(trail.points().size(), 1u);
  EXPECT_EQ(fx.renderer().stats().drawCalls, 0);

  // The jump gives the trail a fresh point, so that disabling has something to clear.
  mover.transform().setPosition({5, 0, 0});
  fx.frame();
  trail.setEnabled(false);
  EXPECT_TRUE(trail.points().empty());
}

// Headless, the trails in view add their one draw call to the frame's stats, however many there are
// and wherever the one in view comes among them; trails out of view or standing still add none.
TEST(Trails, ADrawCallForAllTrailsInViewWhereverTheyComeAmongTheOthers) {
  struct Case {
    const char* name;
    std::vector<float> xs;  // where each trail runs, in creation order; the view spans about -6 to 6
    int drawCalls;
  };
  const Case cases[] = {
      {"none in view", {-40, 40, 60}, 0},
      {"the first of three in view", {0, 40, 60}, 1},
      {"the last of three in view", {-40, 40, 2}, 1},
      {"all in view", {-2, 0, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderScene fx;
    fx.camera({0, 10, -10}, {0, 0, 0});
    std::vector<GameObject*> movers;
    for (float x : c.xs) {
      auto& mover = fx.object("sky mob");
      mover.addComponent<TrailRenderer>(TrailSettings{.time = 0.25f, .minVertexDistance = 0.1f});
      // The mover must reach its x before the first frame. A frame run at the origin would start
      // the path there, in view, and spoil the cases that expect nothing.
      mover.transform().setPosition({x, 0, 0});
      movers.push_back(&mover);
    }
    // The movers run along z from 0 to 0.45 and keep their x, so a trail stays on its side of the
    // view's edge for the whole run.
    for (int i = 0; i < 10; ++i) {
      for (std::size_t k = 0; k < movers.size(); ++k)
        movers[k]->transform().setPosition({c.xs[k], 0, 0.05f * float(i)});
      fx.frame();
    }
    EXPECT_EQ(fx.renderer().stats().drawCalls, c.drawCalls);
    // Twice the trail time without movement, enough for the paths to run out.
    fx.step(0.5);
    EXPECT_EQ(fx.renderer().stats().drawCalls, 0) << "standing still";
  }
}
