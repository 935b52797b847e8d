/*
 * Builds navigation meshes from small collider scenes and probes them with samplePosition, whose
 * narrow search boxes make an empty answer mean that there is no mesh at that very spot. A mesh
 * comes either from an explicit build() or from the first query that needs one, and it then stays
 * as it is until it is invalidated or another scene is loaded. Colliders and build settings
 * therefore have to be in place before the first build or query of a test.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/navigation/NavScene.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"

using namespace nav_test;
using testing_support::SceneFixture;

namespace {

// A point in the middle of the floor, searched for on the mesh only a little around it.
std::optional<Vec3> groundAtCentre(SceneFixture& fx) {
  // The search stays well inside a 2-wide box and below its top at y = 2, so neither the floor
  // around such a box nor its top can answer for the centre.
  return fx.engine.system<Navigation>().samplePosition({0, 0, 0}, {0.2f, 0.5f, 0.2f});
}

// A point of the floor 0.1 beyond the side of the 2-wide things placed at the centre.
std::optional<Vec3> groundBeside(SceneFixture& fx) {
  // This point is outside an obstacle whose side is at x = 1 but within the 0.3 kept free around
  // it. The search ends before x = 1.3, where the mesh would start again.
  return fx.engine.system<Navigation>().samplePosition({1.1f, 0, 0}, {0.1f, 0.5f, 0.1f});
}

}  // namespace

TEST(Navigation, OnlyActiveSolidStaticCollidersOnTheChosenLayersShapeTheMesh) {
  struct Case {
    const char* what;
    void (*place)(SceneFixture&);
    bool blocks;
  };
  const Case cases[] = {
      {"a solid box",
       [](SceneFixture& fx) {
         addBlock(fx, "Box", {0, 1, 0}, {2, 2, 2});
       },
       true},
      {"a sphere",
       [](SceneFixture& fx) {
         // The ball is left at the origin, half sunk into the floor, so it is widest at floor
         // height and reaches x = 1 there.
         fx.object("Ball").addComponent<SphereCollider>(SphereCollider::Settings{.radius = 1.0f});
       },
       true},
      {"a mesh collider",
       [](SceneFixture& fx) {
         auto& o = fx.object("Mesh");
         o.transform().setPosition({0, 1, 0});
         // The scale makes the cube 2 wide, so its side is at x = 1 like the plain box's.
         o.transform().setLocalScale({2, 2, 2});
         o.addComponent<MeshCollider>(Mesh::cube());
       },
       true},
      {"a trigger",
       [](SceneFixture& fx) {
         addBlock(fx, "Trigger", {0, 1, 0}, {2, 2, 2}, {.isTrigger = true});
       },
       false},
      {"a box with a rigid body",
       [](SceneFixture& fx) {
         addBlock(fx, "Body", {0, 1, 0}, {2, 2, 2})
             .addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
       },
       false},
      {"a box below a rigid body",
       [](SceneFixture& fx) {
         auto& parent = fx.object("Parent");
         // The body is on the parent alone, so the box counts as moving only if the objects above
         // it are looked at too.
         parent.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
         addBlock(fx, "Box", {0, 1, 0}, {2, 2, 2}).transform().setParent(&parent.transform());
       },
       false},
      {"an inactive box",
       [](SceneFixture& fx) {
         addBlock(fx, "Box", {0, 1, 0}, {2, 2, 2}).setActive(false);
       },
       false},
      {"a disabled collider",
       [](SceneFixture& fx) {
         addBlock(fx, "Box", {0, 1, 0}, {2, 2, 2}).getComponent<BoxCollider>()->setEnabled(false);
       },
       false},
      {"a box on an agent's object",
       [](SceneFixture& fx) {
         // An agent's own collider must not shape the mesh, or it would cut away the ground the
         // agent stands on.
         addBlock(fx, "Walker", {0, 1, 0}, {2, 2, 2}).addComponent<NavMeshAgent>();
       },
       false},
      {"a box on a layer left out",
       [](SceneFixture& fx) {
         addBlock(fx, "Box", {0, 1, 0}, {2, 2, 2}).setLayer(Layers::kMob);
         NavMeshBuildSettings s;
         // Every layer but this one stays in, so the floor still gives a mesh. The settings are
         // changed before the build below, which reads them.
         s.layers = ~Layers::bit(Layers::kMob);
         fx.engine.system<Navigation>().setBuildSettings(s);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case, so no mesh, collider or build setting carries over from the one
    // before.
    SceneFixture fx;
    addFloor(fx);
    c.place(fx);
    ASSERT_TRUE(fx.engine.system<Navigation>().build());
    std::optional<Vec3> ground = groundBeside(fx);
    EXPECT_EQ(ground.has_value(), !c.blocks);
    if (ground) {
      // A point that already lies over the mesh comes back where it was asked for, not moved to a
      // corner or a cell's centre.
      EXPECT_FLOAT_EQ(ground->x, 1.1f);
      EXPECT_FLOAT_EQ(ground->y, 0.0f) << "the mesh lies on the floor's top";
      EXPECT_FLOAT_EQ(ground->z, 0.0f);
    }
  }
}

TEST(Navigation, AnUprightBoxIsSolidAndItsTopIsGround) {
  SceneFixture fx;
  addFloor(fx);
  // The turn is about the vertical axis, so the top stays level at y = 2 and the underside rests
  // on the floor.
  addBlock(fx, "Box", {0, 1, 0}, {2, 2, 2}).transform().setRotation(eulerDegrees({0, 30, 0}));
  EXPECT_FALSE(groundAtCentre(fx).has_value()) << "the floor inside the box";
  // Searching around y = 2 with a height of 0.5 cannot reach the floor, so a hit has to be the
  // box's top.
  std::optional<Vec3> top = fx.engine.system<Navigation>().samplePosition({0, 2, 0}, {0.2f, 0.5f, 0.2f});
  ASSERT_TRUE(top.has_value());
  EXPECT_FLOAT_EQ(top->y, 2.0f);
}

TEST(Navigation, ObstaclesKeepTheAgentsRadiusFree) {
  SceneFixture fx;
  addFloor(fx);
  addBlock(fx, "Box", {0, 1, 0}, {2, 2, 2});
  auto& nav = fx.engine.system<Navigation>();
  // The box's side is at x = 1; the mesh keeps 0.3 (the default radius) away from it, give or take
  // the 0.1 cell the box's side falls in.
  std::optional<Vec3> beside = nav.samplePosition({1.1f, 0, 0}, {0.5f, 0.5f, 0.05f});
  ASSERT_TRUE(beside.has_value());
  // The side at 1 plus the radius of 0.3 gives 1.3, and one cell of 0.1 more gives 1.4; the 1e-4
  // only absorbs rounding.
  EXPECT_GE(beside->x, 1.3f - 1e-4f);
  EXPECT_LE(beside->x, 1.4f + 1e-4f);
  EXPECT_FLOAT_EQ(beside->z, 0.0f);
  // Open floor 2 away from the box's side is not narrowed, so the point comes back unchanged.
  std::optional<Vec3> away = nav.samplePosition({3, 0, 0}, {0.1f, 0.5f, 0.1f});
  ASSERT_TRUE(away.has_value());
  EXPECT_FLOAT_EQ(away->x, 3.0f);
}

TEST(Navigation, WithoutGroundThereIsNoMeshAndALogLineSaysWhy) {
  struct Case {
    const char* what;
    void (*place)(SceneFixture&);
    const char* reason;
  };
  const Case cases[] = {
      {"an empty scene", [](SceneFixture&) {}, "navigation: no navigation mesh: no static colliders"},
      {"only triggers",
       [](SceneFixture& fx) {
         addBlock(fx, "T", {0, -0.5f, 0}, {20, 1, 20}, {.isTrigger = true});
       },
       "navigation: no navigation mesh: no static colliders"},
      {"only a wall too thin to stand on",
       [](SceneFixture& fx) {
         // This is a static collider, so the reason differs from the cases above: its top is 0.2
         // wide, less than the default radius of 0.3, and no ground is left on it.
         addBlock(fx, "Wall", {0, 2, 0}, {0.2f, 4, 4});
       },
       "navigation: no navigation mesh: no walkable ground"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture fx;
    // The capture has to exist before build(), which writes the line looked for below.
    LogCapture log;
    c.place(fx);
    auto& nav = fx.engine.system<Navigation>();
    EXPECT_FALSE(nav.build());
    EXPECT_FALSE(nav.hasNavMesh());
    EXPECT_EQ(nav.polygonCount(), 0);
    EXPECT_TRUE(log.contains(c.reason));
    EXPECT_FALSE(nav.samplePosition({0, 0, 0}).has_value());
  }
}

TEST(Navigation, TheMeshIsBuiltOnceUntilInvalidatedAndAgainAfterASceneLoad) {
  SceneFixture fx;
  addFloor(fx);
  auto& nav = fx.engine.system<Navigation>();
  EXPECT_FALSE(nav.hasNavMesh()) << "nothing is built before it is needed";
  // This query is what builds the mesh; no call to build() comes before it.
  ASSERT_TRUE(groundAtCentre(fx).has_value());
  std::uint64_t first = nav.generation();

  // A box added later changes nothing until the mesh is invalidated.
  addBlock(fx, "Box", {0, 1, 0}, {2, 2, 2});
  EXPECT_TRUE(groundAtCentre(fx).has_value());
  // The same generation shows that the query answered from the old mesh and did not quietly build
  // it again.
  EXPECT_EQ(nav.generation(), first);
  nav.invalidate();
  // The query after invalidate() builds again, now with the box in the scene, so the centre is
  // blocked and the generation changes.
  EXPECT_FALSE(groundAtCentre(fx).has_value());
  EXPECT_NE(nav.generation(), first);

  NavMeshBuildSettings wide;
  // A radius other than the default, so that finding 0.3 after the scene load shows a reset and
  // not a value that was never changed.
  wide.agentRadius = 1.0f;
  nav.setBuildSettings(wide);
  Engine::registerScene("NavigationTestEmpty", [](Engine&) {});
  ASSERT_TRUE(fx.engine.loadScene("NavigationTestEmpty"));
  // Asked before any query in the new scene, since a query would try to build a mesh again.
  EXPECT_FALSE(nav.hasNavMesh()) << "the old scene's mesh is gone with it";
  EXPECT_FLOAT_EQ(nav.buildSettings().agentRadius, 0.3f) << "each scene starts from the defaults";
}
