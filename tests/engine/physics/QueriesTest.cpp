#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/Mesh.h"

using namespace physics_test;
using testing_support::SceneFixture;

using Names = std::vector<std::string>;

namespace {

// Three layers, triggers and solids, with and without bodies, on a line along x.
struct QueryScene {
  // The order of these calls fixes the order of names in the expected lists, as results come by
  // collider id. Along x the colliders cover -0.25 to 0.25, 0.75 to 1.25, 1.5 to 2.5 and 2.5 to
  // 3.5. The case tables are worked out from these spans, so moving or resizing one object changes
  // many expectations.
  QueryScene() {
    addBox(fx, "mobTrigger", {0, 0.25f, 0}, {.layer = Layers::kMob, .size = Vec3(0.5f)});
    addBox(fx, "mobSolid", {1, 0.25f, 0}, {.trigger = false, .layer = Layers::kMob, .size = Vec3(0.5f)});
    addBox(fx, "wall", {2, 0.5f, 0}, {.rigidbody = false, .layer = Layers::kWall});
    auto& ball = fx.object("ball");
    ball.transform().setPosition({3, 0.5f, 0});
    ball.addComponent<SphereCollider>(SphereCollider::Settings{.radius = 0.5f, .isTrigger = true});
  }
  Physics& physics() { return fx.engine.system<Physics>(); }
  SceneFixture fx;
};

// Each mask holds a single layer bit, so a query with one of them passes over colliders on other
// layers even where the shapes overlap.
const LayerMask kMob = Layers::bit(Layers::kMob);
const LayerMask kWall = Layers::bit(Layers::kWall);

}  // namespace

// One overlap question with its full answer. The half extents are half the size given to addBox,
// so Vec3(0.25f) is the same cube as a collider of size 0.5. For a sphere the rotation goes
// unused.
struct OverlapCase {
  const char* name;
  bool sphere;
  Vec3 center;
  Vec3 half;  // x: radius for a sphere
  Quat rotation;
  LayerMask mask;
  Names expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
  // raw bytes.
  friend void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsOverlapQueries : public ::testing::TestWithParam<OverlapCase> {};

// The whole list is compared, so a missing, extra, repeated or misplaced name fails the case.
TEST_P(PhysicsOverlapQueries, FindTriggersAndSolidsOnTheMaskedLayersInIdOrder) {
  const OverlapCase& c = GetParam();
  QueryScene scene;
  auto found = c.sphere ? scene.physics().overlapSphere(c.center, c.half.x, c.mask)
                        : scene.physics().overlapBox(c.center, c.half, c.rotation, c.mask);
  EXPECT_EQ(names(found), c.expected);
  // The box check takes the same four arguments, so its answer must be true exactly when the
  // expected list has a name in it. Sphere cases have no such counterpart here.
  if (!c.sphere) {
    EXPECT_EQ(scene.physics().checkBox(c.center, c.half, c.rotation, c.mask), !c.expected.empty());
  }
}

// Touching does not count as overlapping. The box beside the cube covers x 0.25 to 0.75 and only
// meets the faces of both mobs; turned by 45 degrees its half width grows to about 0.354, so it
// covers about 0.146 to 0.854 and enters both. The sphere of radius 1.2 at x 1.5 misses
// mobTrigger, whose nearest face is 1.25 away. The touching spheres stand 1.5 apart, exactly the
// sum of radii 1.0 and 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsOverlapQueries,
    ::testing::Values(
        OverlapCase{
            "BoxOnTrigger", false, {0, 0.25f, 0}, Vec3(0.25f), kIdentityRotation, kMob, {"mobTrigger"}},
        // Mob placement: a box of the cube's size beside a cube only touches it.
        OverlapCase{"BoxBesideTouches", false, {0.5f, 0.25f, 0}, Vec3(0.25f), kIdentityRotation, kMob, {}},
        OverlapCase{"TurnedBoxBesideReaches",
                    false,
                    {0.5f, 0.25f, 0},
                    Vec3(0.25f),
                    eulerDegrees({0, 45, 0}),
                    kMob,
                    {"mobTrigger", "mobSolid"}},
        OverlapCase{"WideBoxMobOnly",
                    false,
                    {1.5f, 0.5f, 0},
                    {2, 1, 1},
                    kIdentityRotation,
                    kMob,
                    {"mobTrigger", "mobSolid"}},
        OverlapCase{"WideBoxWallOnly", false, {1.5f, 0.5f, 0}, {2, 1, 1}, kIdentityRotation, kWall, {"wall"}},
        OverlapCase{"WideBoxEverything",
                    false,
                    {1.5f, 0.5f, 0},
                    {2, 1, 1},
                    kIdentityRotation,
                    Layers::kEverything,
                    {"mobTrigger", "mobSolid", "wall", "ball"}},
        OverlapCase{"SphereAllLayers",
                    true,
                    {1.5f, 0.5f, 0},
                    {1.2f, 0, 0},
                    kIdentityRotation,
                    Layers::kEverything,
                    {"mobSolid", "wall", "ball"}},
        OverlapCase{"SphereNoLayer", true, {1.5f, 0.5f, 0}, {1.2f, 0, 0}, kIdentityRotation, 0u, {}},
        OverlapCase{"SphereTouchingSphere",
                    true,
                    {4.5f, 0.5f, 0},
                    {1.0f, 0, 0},
                    kIdentityRotation,
                    Layers::kEverything,
                    {}},
        OverlapCase{
            "NothingThere", false, {0, 5, 0}, Vec3(0.25f), kIdentityRotation, Layers::kEverything, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsQueries, SeeObjectsWhereTheyAreNowNotWhereTheLastStepLeftThem) {
  QueryScene scene;
  // One step is taken first, so that everything after it differs from what that step saw.
  scene.fx.frame(kStepFrame);
  auto& team = scene.fx.object("team");
  // Created after the step, so the query itself has to bring the new collider in.
  auto& member = addBox(scene.fx, "member", {0, 0.25f, 5}, {.layer = Layers::kMob, .size = Vec3(0.5f)},
                        &team.transform());
  EXPECT_EQ(names(scene.physics().overlapBox({0, 0.25f, 5}, Vec3(0.2f), kIdentityRotation, kMob)),
            Names{"member"});

  // Only the parent is moved; the member's world z goes from 5 to 8. The old place must come up
  // empty as well as the new one full.
  team.transform().setPosition({0, 0, 3});
  EXPECT_TRUE(scene.physics().overlapBox({0, 0.25f, 5}, Vec3(0.2f), kIdentityRotation, kMob).empty());
  EXPECT_EQ(names(scene.physics().overlapBox({0, 0.25f, 8}, Vec3(0.2f), kIdentityRotation, kMob)),
            Names{"member"});

  // Switching off takes the collider out at once, and switching on brings it back at the place its
  // parent moved it to.
  member.setActive(false);
  EXPECT_TRUE(scene.physics().overlapBox({0, 0.25f, 8}, Vec3(0.2f), kIdentityRotation, kMob).empty());
  member.setActive(true);
  EXPECT_EQ(names(scene.physics().overlapBox({0, 0.25f, 8}, Vec3(0.2f), kIdentityRotation, kMob)),
            Names{"member"});
  // The box still stands at z 8, but its new layer is outside the mask.
  member.setLayer(Layers::kDefault);
  EXPECT_TRUE(scene.physics().overlapBox({0, 0.25f, 8}, Vec3(0.2f), kIdentityRotation, kMob).empty());
}

// Queries in a burst (a match placing its mobs) skip the look at every collider while nothing they
// follow has moved; each kind of move in between must still be seen.
TEST(PhysicsQueries, BackToBackQueriesSeeEveryMoveInBetween) {
  QueryScene scene;
  // Asking for the mob layer alone matters at x 2, where the scene's wall also stands and would
  // otherwise be in the answer.
  auto query = [&](Vec3 at) {
    return names(scene.physics().overlapBox(at, Vec3(0.2f), kIdentityRotation, kMob));
  };
  auto& root = scene.fx.object("root");
  auto& child = addBox(scene.fx, "child", {2, 0.25f, 0}, {.layer = Layers::kMob, .size = Vec3(0.5f)},
                       &root.transform());
  EXPECT_EQ(query({2, 0.25f, 0}), Names{"child"});
  // The same question with nothing changed in between: the answer must not depend on there being
  // something new to take in.
  EXPECT_EQ(query({2, 0.25f, 0}), Names{"child"});

  // Made and moved before any query saw it.
  auto& fresh = addBox(scene.fx, "fresh", {4, 0.25f, 0}, {.layer = Layers::kMob, .size = Vec3(0.5f)});
  fresh.transform().setPosition({4, 0.25f, 2});
  EXPECT_EQ(query({4, 0.25f, 2}), Names{"fresh"});
  // A local move of an object without a parent, where the line before used the world position.
  fresh.transform().setLocalPosition({4, 0.25f, 3});
  EXPECT_EQ(query({4, 0.25f, 3}), Names{"fresh"});

  root.transform().setPosition({0, 0, 1});
  EXPECT_EQ(query({2, 0.25f, 1}), Names{"child"}) << "moved by its parent";
  // A second move of the same parent, straight after a query has already taken in the first.
  root.transform().setPosition({0, 0, 2});
  EXPECT_EQ(query({2, 0.25f, 2}), Names{"child"}) << "and again";
  // Passing false keeps the local position (2, 0.25, 0), so under fresh at (4, 0.25, 3) the child
  // lands at (6, 0.5, 3).
  child.transform().setParent(&fresh.transform(), false);
  EXPECT_EQ(query({6, 0.5f, 3}), Names{"child"}) << "re-parented, keeping its local position";
  // The parent's scale also stretches the child's offset: x is 4 + 2 * 2 = 8 and y is 0.25 + 2 *
  // 0.25 = 0.75, while z stays 3.
  fresh.transform().setLocalScale(Vec3(2.0f));
  EXPECT_EQ(query({8, 0.75f, 3}), (Names{"child"})) << "scaled with its new parent";

  scene.fx.frame(kStepFrame);
  fresh.transform().setPosition({0, 0.25f, -4});
  EXPECT_EQ(query({0, 0.25f, -4}), Names{"fresh"}) << "moved after a step";
}

// The look for moved colliders ends once the moved ones found account for every change counted since
// the last look: whatever moved, in whichever order, and whatever else counts changes, none is missed.
struct MoveCase {
  const char* name;
  std::vector<int> moves;       // places in the row, in order; each moves that one 3 along z
  bool firstTwice = false;      // the first carries a second collider
  bool lastOnFirst = false;     // the last is the first's child
  bool elsewhere = false;       // a collider in another engine moves first
  bool builtAfterMove = false;  // a collider made after the moves, its transform moved before it came
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsMovedQueries : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PhysicsMovedQueries, FindEveryMovedColliderWhereItIsNow) {
  const MoveCase& c = GetParam();
  constexpr int kRow = 6;
  SceneFixture fx;
  SceneFixture other;
  // No bodies: a simulated one's every step is a change, and the look would go to the end each time.
  auto& far =
      addBox(other, "far", {0, 0.25f, 0}, {.rigidbody = false, .layer = Layers::kMob, .size = Vec3(0.5f)});
  std::vector<GameObject*> row;
  for (int i = 0; i < kRow; ++i) {
    Transform* parent = c.lastOnFirst && i == kRow - 1 ? &row[0]->transform() : nullptr;
    row.push_back(&addBox(fx, "r" + std::to_string(i), {2.0f * float(i), 0.25f, 0},
                          {.rigidbody = false, .layer = Layers::kMob, .size = Vec3(0.5f)}, parent));
  }
  if (c.firstTwice) row[0]->addComponent<SphereCollider>(SphereCollider::Settings{.radius = 0.2f});
  Physics& physics = fx.engine.system<Physics>();
  auto at = [&](Vec3 p) { return names(physics.overlapBox(p, Vec3(0.2f), kIdentityRotation, kMob)); };
  auto expected = [&](int i) {
    Names n{row[std::size_t(i)]->name()};
    if (i == 0 && c.firstTwice) n.push_back(n.front());
    return n;
  };
  std::vector<float> z(kRow, 0.0f);
  // Twice: after the first build, and again once the first look has synced every stamp.
  for (int round = 0; round < 2; ++round) {
    fx.frame(kStepFrame);
    other.frame(kStepFrame);
    if (c.elsewhere) {
      far.transform().setPosition(far.transform().position() + Vec3(0, 0, 3));
      EXPECT_EQ(names(other.engine.system<Physics>().overlapBox(far.transform().position(), Vec3(0.2f),
                                                                kIdentityRotation, kMob)),
                Names{"far"});
      far.transform().setPosition(far.transform().position() + Vec3(0, 0, 3));
    }
    for (int i : c.moves) {
      Transform& t = row[std::size_t(i)]->transform();
      t.setPosition(t.position() + Vec3(0, 0, 3));
      z[std::size_t(i)] += 3;
      if (c.lastOnFirst && i == 0) z[kRow - 1] += 3;
    }
    GameObject* late = nullptr;
    if (c.builtAfterMove) {
      late = &fx.object("late");
      late->transform().setPosition({-4, 0.25f, 3});
      late->setLayer(Layers::kMob);
      late->addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(0.5f), .isTrigger = true});
    }
    for (int i = 0; i < kRow; ++i)
      EXPECT_EQ(at({2.0f * float(i), 0.25f, z[std::size_t(i)]}), expected(i))
          << "r" << i << " round " << round;
    if (late) {
      EXPECT_EQ(at({-4, 0.25f, 3}), Names{"late"});
      fx.engine.destroyImmediate(*late);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsQueries, PhysicsMovedQueries,
    ::testing::Values(MoveCase{"None", {}}, MoveCase{"First", {0}}, MoveCase{"Last", {5}},
                      MoveCase{"FirstAndLast", {0, 5}}, MoveCase{"LastThenFirstTwice", {5, 0, 0}},
                      MoveCase{"Middle", {2, 3}}, MoveCase{"WatchedTwiceThenLast", {0, 5}, true},
                      MoveCase{"WatchedTwiceAlone", {0}, true}, MoveCase{"ChildOfFirst", {0}, false, true},
                      MoveCase{"ChildOfFirstThenItself", {0, 5}, false, true},
                      MoveCase{"ElsewhereAndLast", {5}, false, false, true},
                      MoveCase{"ElsewhereOnly", {}, false, false, true},
                      MoveCase{"BuiltAfterMoveAndLast", {0, 5}, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One sweep of a box from start along direction for distance units, with the names it should
// report.
struct CastCase {
  const char* name;
  Vec3 start;
  Vec3 direction;
  float distance;
  LayerMask mask;
  Names expected;
  friend void PrintTo(const CastCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsBoxCast : public ::testing::TestWithParam<CastCase> {};

TEST_P(PhysicsBoxCast, ReportsWhatTheSweptBoxMeetsAndWhatItStartsIn) {
  const CastCase& c = GetParam();
  QueryScene scene;
  // The swept box is always a cube 0.5 wide, so its leading face runs 0.25 ahead of the centre.
  EXPECT_EQ(names(scene.physics().boxCast(c.start, Vec3(0.25f), c.direction, c.distance, c.mask)),
            c.expected);
}

// From y 8 the cube's lower face starts at 7.75 and the mob's top is at 0.5, a gap of 7.25. A
// sweep of 7.2 therefore stops 0.05 short and one of 7.6 goes 0.35 in. Sliding down at x 0.5 only
// brushes the mobs' sides at 0.25 and 0.75, which is no hit. Upwards from y -1 the top face ends
// at -0.35, below the mob's underside at 0. A sweep of zero length still reports what the box
// starts in.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBoxCast,
    ::testing::Values(
        // Sky mob placement: anything on "Mob" below the spot within 8 units refuses it.
        CastCase{"DownOntoMob", {0, 8, 0}, {0, -1, 0}, 8, kMob, {"mobTrigger"}},
        CastCase{"DownOntoFreeSpot", {0, 8, 3}, {0, -1, 0}, 8, kMob, {}},
        CastCase{"DownOntoWallMaskedOut", {2, 8, 0}, {0, -1, 0}, 8, kMob, {}},
        CastCase{"DownOntoWall", {2, 8, 0}, {0, -1, 0}, 8, kWall, {"wall"}},
        CastCase{"DownOntoSphere", {3, 8, 0}, {0, -1, 0}, 8, Layers::kEverything, {"ball"}},
        CastCase{"StopsShortOfTheMob", {0, 8, 0}, {0, -1, 0}, 7.2f, kMob, {}},
        CastCase{"JustReachesTheMob", {0, 8, 0}, {0, -1, 0}, 7.6f, kMob, {"mobTrigger"}},
        CastCase{"GrazesTheMobSide", {0.5f, 8, 0}, {0, -1, 0}, 8, kMob, {}},
        CastCase{"UpFromBelowTheMob", {0, -1, 0}, {0, 1, 0}, 0.4f, kMob, {}},
        CastCase{"StartsInsideTheMob", {0, 0.3f, 0}, {0, -1, 0}, 8, kMob, {"mobTrigger"}},
        CastCase{"ZeroLengthInsideTheMob", {0, 0.3f, 0}, {0, -1, 0}, 0, kMob, {"mobTrigger"}},
        CastCase{"SidewaysThroughBothMobs", {-2, 0.25f, 0}, {1, 0, 0}, 4, kMob, {"mobTrigger", "mobSolid"}},
        CastCase{"UnnormalisedDirection", {0, 8, 0}, {0, -10, 0}, 8, kMob, {"mobTrigger"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsQueries, MeshCollidersAreFoundByOverlapsAndCasts) {
  SceneFixture fx;
  addMeshFloor(fx, 10.0f);
  auto& empty = fx.object("empty");
  // This collider is in the scene during the floor's queries, and its absence from their answers
  // is part of what they check.
  auto& emptyCollider = empty.addComponent<MeshCollider>(std::make_shared<Mesh>());
  Physics& physics = fx.engine.system<Physics>();

  EXPECT_EQ(names(physics.overlapBox({0, 0, 0}, Vec3(0.25f), kIdentityRotation, Layers::kEverything)),
            Names{"meshFloor"});
  // The floor is flat at y 0 and reaches 5 units each way. This box ends 0.25 above it, and the
  // next one, at x 8, is past its edge.
  EXPECT_TRUE(physics.overlapBox({0, 0.5f, 0}, Vec3(0.25f), kIdentityRotation, Layers::kEverything).empty());
  EXPECT_TRUE(physics.overlapBox({8, 0, 0}, Vec3(0.25f), kIdentityRotation, Layers::kEverything).empty());
  EXPECT_EQ(names(physics.boxCast({1, 5, 1}, Vec3(0.25f), {0, -1, 0}, 8, Layers::kEverything)),
            Names{"meshFloor"});
  // The cube's lower face starts at 4.75, so 4 units bring it only to 0.75.
  EXPECT_TRUE(physics.boxCast({1, 5, 1}, Vec3(0.25f), {0, -1, 0}, 4, Layers::kEverything).empty());
  EXPECT_EQ(names(physics.overlapSphere({0, 0.2f, 0}, 0.5f, Layers::kEverything)), Names{"meshFloor"});

  // The mesh can be swapped at run time; an empty one touches nothing.
  emptyCollider.setMesh(Mesh::cube());
  // The same sphere as before the swap now finds the second collider too, listed after the floor
  // because it was added later.
  EXPECT_EQ(names(physics.overlapSphere({0, 0.2f, 0}, 0.5f, Layers::kEverything)),
            (Names{"meshFloor", "empty"}));
}

TEST(PhysicsQueries, ScaledWallColliderGrowsAndShrinksWithItsTransform) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& wall = addBox(fx, "wall0", {0, 0.5f, 0}, {.rigidbody = false, .layer = Layers::kWall});
  auto& cube = addBox(fx, "master", {1.5f, 0.5f, 0}, {.size = Vec3(0.5f)});
  cube.addComponent<Recorder>(&log);
  Physics& physics = fx.engine.system<Physics>();
  // Master stands at x 1.5 itself, so the wall mask keeps it out of the answer.
  auto wallAt = [&](float x) {
    return names(physics.overlapBox({x, 0.5f, 0}, Vec3(0.1f), kIdentityRotation, Layers::bit(Layers::kWall)));
  };

  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(wallAt(1.5f).empty());

  // At width 1 the wall ends at x 0.5 and master begins at 1.25; four times as wide it ends at 2
  // and overlaps.
  wall.transform().setLocalScale({4, 1, 1});
  EXPECT_EQ(wallAt(1.5f), Names{"wall0"});
  // The query finds the grown wall before any step, but the trigger callback comes only from
  // stepping.
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"master", "enter", "wall0"}}));

  log.clear();
  // Shrinking back ends the pair, so the later growth through the collider's size is logged as
  // "enter" again and not as "stay".
  wall.transform().setLocalScale({1, 1, 1});
  EXPECT_TRUE(wallAt(1.5f).empty());
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());

  // The collider's own size counts the same way, and its world box follows.
  wall.getComponent<BoxCollider>()->setSize({4, 1, 1});
  EXPECT_EQ(wallAt(1.5f), Names{"wall0"});
  Bounds b = wall.getComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.min().x, -2.0f, 1e-5f);
  EXPECT_NEAR(b.max().x, 2.0f, 1e-5f);
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"master", "enter", "wall0"}}));
}

// Queries small and huge over a spread of boxes, some astride the lines of the broadphase's grid,
// one floor-sized: each box that overlaps is found once, in id order.
TEST(PhysicsQueries, FindEveryOverlapWhateverTheQuerySize) {
  SceneFixture fx;
  addBox(fx, "floor", {0, -1, 0}, {.rigidbody = false, .size = {200, 1, 200}});
  addBox(fx, "onLine", {1.0f, 0, 1.0f}, {.size = Vec3(0.5f)});
  addBox(fx, "inCell", {2.5f, 0, 2.5f}, {.size = Vec3(0.5f)});
  addBox(fx, "negative", {-3.0f, 0, -0.01f}, {.size = Vec3(0.5f)});
  addBox(fx, "far", {3000, 0, -3000}, {.size = Vec3(0.5f)});
  Physics& physics = fx.engine.system<Physics>();
  struct Case {
    const char* name;
    Vec3 center, half;
    Names found;
  };
  for (const Case& c : {
           Case{"OnALineCorner", {0.8f, 0, 0.8f}, Vec3(0.1f), {"onLine"}},
           Case{"TwoCellsWide", {1.75f, 0, 1.75f}, {0.6f, 0.2f, 0.6f}, {"onLine", "inCell"}},
           Case{"NegativeSide", {-3.3f, 0, 0.2f}, Vec3(0.1f), {"negative"}},
           Case{"ThreeCellsByTwo", {1.5f, 0, 1.75f}, {1.4f, 0.2f, 0.6f}, {"onLine", "inCell"}},
           Case{"EightCellsByFour", {0, 0, 0}, {3.2f, 0.2f, 1.1f}, {"onLine", "negative"}},
           Case{"LongAlongX", {0, 0, 2.5f}, {100, 0.2f, 0.1f}, {"inCell"}},
           Case{"WholeArenaAndMore", {0, 0, 0}, {5000, 0.2f, 5000}, {"onLine", "inCell", "negative", "far"}},
           Case{"FloorOnlyFarOut", {150, -1, 150}, Vec3(0.3f), {}},
           Case{"FloorOnly", {-90, -1, 90}, Vec3(0.3f), {"floor"}},
           Case{"Huge", {0, 0, 0}, {1e30f, 0.2f, 1e30f}, {"onLine", "inCell", "negative", "far"}},
           Case{"NearTheFloatsLimit",
                {0, 0, 0},
                {3e38f, 0.2f, 3e38f},
                {"onLine", "inCell", "negative", "far"}},
           Case{"NaNCentre", {std::nanf(""), 0, 0}, Vec3(0.3f), {}},
           Case{"EndlessHalf", {0, 0, 0}, {INFINITY, 0.2f, 0.3f}, {}},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names(physics.overlapBox(c.center, c.half, kIdentityRotation, Layers::kEverything)), c.found);
    EXPECT_EQ(physics.checkBox(c.center, c.half, kIdentityRotation, Layers::kEverything), !c.found.empty());
  }
}

// A sphere meets an unturned cube (whose test takes the world's axes) just as it meets the same cube
// turned a quarter about y (whose test works through its axes): past a face, an edge and a corner,
// reaching in by a little more or a little less than the millimetre that touching is allowed.
TEST(PhysicsQueries, SphereMeetsAnUnturnedCubeAsATurnedOne) {
  SceneFixture fx;
  addBox(fx, "plain", {0, 0, 0}, {.size = Vec3(1.0f)});
  addBox(fx, "turned", {20, 0, 0}, {.size = Vec3(1.0f)}).transform().setRotation(eulerDegrees({0, 90, 0}));
  Physics& physics = fx.engine.system<Physics>();
  struct Case {
    const char* name;
    Vec3 offset;
    float radius;
    bool meets;
  };
  const float edge = std::sqrt(0.5f), corner = std::sqrt(0.75f);
  for (const Case& c : {
           Case{"FaceReachedIn", {1.0f, 0, 0}, 0.52f, true},
           Case{"FaceTouched", {1.0f, 0, 0}, 0.5f, false},
           Case{"FaceBelow", {0, -0.9f, 0}, 0.45f, true},
           Case{"EdgeReachedIn", {-1.0f, 0, 1.0f}, edge + 0.02f, true},
           Case{"EdgeShort", {-1.0f, 0, 1.0f}, edge - 0.02f, false},
           Case{"CornerReachedIn", {1.0f, 1.0f, -1.0f}, corner + 0.02f, true},
           Case{"CornerShort", {1.0f, 1.0f, -1.0f}, corner - 0.02f, false},
           Case{"Inside", {0.1f, 0.2f, 0.3f}, 0.05f, true},
           Case{"NoRadius", {0, 0, 0}, 0.0f, false},
           Case{"NaNRadius", {0, 0, 0}, std::nanf(""), false},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(physics.overlapSphere(c.offset, c.radius, Layers::kEverything).size(), c.meets ? 1u : 0u);
    EXPECT_EQ(names(physics.overlapSphere(Vec3(20, 0, 0) + c.offset, c.radius, Layers::kEverything)),
              c.meets ? Names{"turned"} : Names{});
  }
}

// Over a seeded crowd, boxes and spheres from a cube's size to most of the arena (the wide ones walk
// every box rather than the grid's buckets): each finds exactly the cubes it overlaps by more than a
// millimetre, in id order, and checkBox agrees.
TEST(PhysicsQueries, QueriesOfEverySizeOverACrowdFindWhatTheyOverlap) {
  SceneFixture fx;
  Random random(11);
  constexpr float kCubeHalf = 0.25f, kMargin = 1e-3f;
  std::vector<std::pair<std::string, Vec3>> crowd;
  for (int i = 0; i < 400; ++i) {
    Vec3 at(random.range(-20.0f, 20.0f), kCubeHalf, random.range(-20.0f, 20.0f));
    crowd.emplace_back("m" + std::to_string(i), at);
    addBox(fx, crowd.back().first, at, {.size = Vec3(2 * kCubeHalf)});
  }
  Physics& physics = fx.engine.system<Physics>();
  for (float half : {0.1f, 0.6f, 2.0f, 5.0f, 9.0f, 16.0f}) {
    for (int q = 0; q < 4; ++q) {
      Vec3 center(random.range(-20.0f, 20.0f), kCubeHalf, random.range(-20.0f, 20.0f));
      Vec3 boxHalf(half, 0.5f, half);
      Names inBox, inBall;
      for (const auto& [name, at] : crowd) {
        Vec3 d = glm::abs(at - center);
        if (glm::all(glm::lessThan(d, boxHalf + kCubeHalf - kMargin))) inBox.push_back(name);
        Vec3 outside = glm::max(d - kCubeHalf, Vec3(0.0f));
        if (glm::dot(outside, outside) < (half - kMargin) * (half - kMargin)) inBall.push_back(name);
      }
      SCOPED_TRACE(testing::Message() << "half " << half << " query " << q);
      EXPECT_EQ(names(physics.overlapBox(center, boxHalf, kIdentityRotation, Layers::kEverything)), inBox);
      EXPECT_EQ(physics.checkBox(center, boxHalf, kIdentityRotation, Layers::kEverything), !inBox.empty());
      EXPECT_EQ(names(physics.overlapSphere(center, half, Layers::kEverything)), inBall);
    }
  }
}

// Over a seeded crowd of cubes and balls on every layer (and on one no mask names), narrow and wide
// queries under several masks find exactly the shapes they overlap whose layers the mask holds, in
// id order: the layer is asked after the shape, and for every mask.
TEST(PhysicsQueries, QueriesOverALayeredCrowdFindOnlyTheMaskedLayers) {
  SceneFixture fx;
  Random random(31);
  constexpr float kCubeHalf = 0.25f, kBallRadius = 0.3f, kMargin = 1e-3f;
  const int layers[] = {Layers::kDefault, Layers::kWall, Layers::kMob, Layers::kUI, -1};
  struct Member {
    std::string name;
    Vec3 at;
    bool ball;
    int layer;
  };
  std::vector<Member> crowd;
  for (int i = 0; i < 400; ++i) {
    Member m{"m" + std::to_string(i),
             Vec3(random.range(-20.0f, 20.0f), kCubeHalf, random.range(-20.0f, 20.0f)), i % 5 == 0,
             layers[random.range(0, 5)]};
    if (m.ball) {
      GameObject& o = fx.object(m.name);
      o.setLayer(m.layer);
      o.transform().setPosition(m.at);
      o.addComponent<SphereCollider>(SphereCollider::Settings{.radius = kBallRadius, .isTrigger = true});
    } else {
      addBox(fx, m.name, m.at, {.layer = m.layer, .size = Vec3(2 * kCubeHalf)});
    }
    crowd.push_back(m);
  }
  Physics& physics = fx.engine.system<Physics>();
  const LayerMask masks[] = {Layers::kEverything, kMob, kMob | kWall, Layers::bit(Layers::kDefault), 0u};
  for (float half : {0.6f, 3.0f, 16.0f}) {
    for (LayerMask mask : masks) {
      Vec3 center(random.range(-15.0f, 15.0f), kCubeHalf, random.range(-15.0f, 15.0f));
      Vec3 boxHalf(half, 0.5f, half);
      Names inBox, inBall;
      for (const Member& m : crowd) {
        if ((Layers::bit(m.layer) & mask) == 0) continue;
        Vec3 d = glm::abs(m.at - center);
        Vec3 outside = glm::max(d - boxHalf, Vec3(0.0f));
        bool box = m.ball ? glm::dot(outside, outside) < (kBallRadius - kMargin) * (kBallRadius - kMargin)
                          : glm::all(glm::lessThan(d, boxHalf + kCubeHalf - kMargin));
        if (box) inBox.push_back(m.name);
        Vec3 past = glm::max(d - kCubeHalf, Vec3(0.0f));
        float reach = half + kBallRadius - kMargin;
        bool ball = m.ball ? glm::dot(d, d) < reach * reach
                           : glm::dot(past, past) < (half - kMargin) * (half - kMargin);
        if (ball) inBall.push_back(m.name);
      }
      SCOPED_TRACE(testing::Message() << "half " << half << " mask " << mask);
      EXPECT_EQ(names(physics.overlapBox(center, boxHalf, kIdentityRotation, mask)), inBox);
      EXPECT_EQ(names(physics.overlapSphere(center, half, mask)), inBall);
      if (half == 16.0f && mask == Layers::kEverything) {
        EXPECT_GT(inBall.size(), 100u);
      }
    }
  }
}

// A crowd thinned out and filled up again: the grid gives each leaver's place to its last box, so
// its boxes are no longer in id order, by a few places or by many. Every query still finds exactly
// the cubes it overlaps, in id order.
TEST(PhysicsQueries, QueriesOverACrowdThinnedAndRefilledFindWhatTheyOverlapInIdOrder) {
  struct Case {
    const char* name;
    int removeEvery;  // 0: none
    int late;         // added after the removals
  };
  for (const Case& c : {Case{"Untouched", 0, 0}, Case{"ThreeGone", 97, 0}, Case{"FewGoneFewBack", 61, 5},
                        Case{"ManyGoneManyBack", 3, 80}, Case{"HalfGone", 2, 0}}) {
    SCOPED_TRACE(c.name);
    SceneFixture fx;
    Random random(23);
    constexpr float kCubeHalf = 0.25f, kMargin = 1e-3f;
    struct Cube {
      std::string name;
      Vec3 at;
      Ref<GameObject> object;
    };
    std::vector<Cube> crowd;
    auto add = [&](int i) {
      Vec3 at(random.range(-15.0f, 15.0f), kCubeHalf, random.range(-15.0f, 15.0f));
      std::string name = "m" + std::to_string(i);
      crowd.push_back({name, at, Ref<GameObject>(addBox(fx, name, at, {.size = Vec3(2 * kCubeHalf)}))});
    };
    for (int i = 0; i < 300; ++i) add(i);
    Physics& physics = fx.engine.system<Physics>();
    // Brought in first, so that the removals take boxes out of the grid's list.
    physics.overlapSphere(Vec3(0.0f), 1.0f, Layers::kEverything);
    if (c.removeEvery > 0)
      for (std::size_t i = 0; i < crowd.size(); i += std::size_t(c.removeEvery))
        fx.engine.destroyImmediate(*crowd[i].object);
    std::erase_if(crowd, [](const Cube& cube) { return !cube.object; });
    physics.overlapSphere(Vec3(0.0f), 1.0f, Layers::kEverything);
    for (int i = 0; i < c.late; ++i) add(1000 + i);
    for (float half : {0.6f, 4.0f, 12.0f, 40.0f}) {
      Vec3 center(random.range(-10.0f, 10.0f), kCubeHalf, random.range(-10.0f, 10.0f));
      Vec3 boxHalf(half, 0.5f, half);
      Names inBox, inBall;
      for (const Cube& cube : crowd) {
        Vec3 d = glm::abs(cube.at - center);
        if (glm::all(glm::lessThan(d, boxHalf + kCubeHalf - kMargin))) inBox.push_back(cube.name);
        Vec3 outside = glm::max(d - kCubeHalf, Vec3(0.0f));
        if (glm::dot(outside, outside) < (half - kMargin) * (half - kMargin)) inBall.push_back(cube.name);
      }
      SCOPED_TRACE(testing::Message() << "half " << half);
      EXPECT_EQ(names(physics.overlapBox(center, boxHalf, kIdentityRotation, Layers::kEverything)), inBox);
      EXPECT_EQ(names(physics.overlapSphere(center, half, Layers::kEverything)), inBall);
    }
  }
}

// The tagged sphere query finds what overlapSphere finds, in its order, each with the tag its
// collider holds now: over turned boxes, balls and a mesh on every layer, under several masks, with
// tags given before and after the colliders came in, changed, cleared, kept through a collider's
// disabling, and not passed on to a collider that takes a leaver's place.
TEST(PhysicsQueries, TaggedSphereQueriesFindWhatOverlapSphereFindsWithEachTag) {
  struct Tag : Component {};
  SceneFixture fx;
  Random random(41);
  const int layers[] = {Layers::kDefault, Layers::kWall, Layers::kMob, Layers::kUI, -1};
  std::vector<Ref<GameObject>> crowd;
  std::vector<Collider*> colliders;
  auto add = [&](int i, bool tagged) {
    Vec3 at(random.range(-20.0f, 20.0f), 0.25f, random.range(-20.0f, 20.0f));
    GameObject& o = fx.object("m" + std::to_string(i));
    o.setLayer(layers[random.range(0, 5)]);
    o.transform().setPosition(at);
    Collider* c = nullptr;
    if (i % 4 == 0)
      c = &o.addComponent<SphereCollider>(SphereCollider::Settings{.radius = 0.3f, .isTrigger = true});
    else
      c = &o.addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(0.5f, 0.4f, 0.7f)});
    if (i % 3 == 0)
      o.transform().setRotation(eulerDegrees({random.range(0.0f, 90.0f), random.range(0.0f, 90.0f), 0}));
    if (tagged) c->setQueryTag(&o.addComponent<Tag>());
    crowd.emplace_back(o);
    colliders.push_back(c);
  };
  for (int i = 0; i < 300; ++i) add(i, i % 2 == 0);
  addMeshFloor(fx, 30.0f).getComponent<MeshCollider>()->setQueryTag(&crowd[1]->addComponent<Tag>());
  Physics& physics = fx.engine.system<Physics>();
  physics.overlapSphere(Vec3(0.0f), 1.0f, Layers::kEverything);
  // Once the colliders are in: tags given, changed and cleared, one collider switched off and on,
  // leavers whose places untagged newcomers take.
  for (int i = 1; i < 40; i += 2)
    colliders[std::size_t(i)]->setQueryTag(&crowd[std::size_t(i)]->addComponent<Tag>());
  colliders[2]->setQueryTag(colliders[4]->queryTag());
  colliders[6]->setQueryTag(nullptr);
  colliders[8]->setEnabled(false);
  physics.overlapSphere(Vec3(0.0f), 1.0f, Layers::kEverything);
  colliders[8]->setEnabled(true);
  for (std::size_t i = 10; i < 300; i += 37) fx.engine.destroyImmediate(*crowd[i]);
  physics.overlapSphere(Vec3(0.0f), 1.0f, Layers::kEverything);
  for (int i = 300; i < 310; ++i) add(i, false);

  const LayerMask masks[] = {Layers::kEverything, kMob, kMob | kWall, Layers::bit(Layers::kDefault), 0u};
  std::size_t tagsSeen = 0;
  for (float radius : {0.6f, 3.0f, 9.0f, 30.0f}) {
    for (LayerMask mask : masks) {
      Vec3 center(random.range(-15.0f, 15.0f), 0.25f, random.range(-15.0f, 15.0f));
      SCOPED_TRACE(testing::Message() << "radius " << radius << " mask " << mask);
      std::vector<Collider*> plain = physics.overlapSphere(center, radius, mask);
      std::vector<Physics::Tagged> tagged = physics.overlapSphereTagged(center, radius, mask);
      ASSERT_EQ(tagged.size(), plain.size());
      for (std::size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(tagged[k].collider, plain[k]) << k;
        EXPECT_EQ(tagged[k].tag, plain[k]->queryTag()) << plain[k]->gameObject().name();
        tagsSeen += tagged[k].tag != nullptr;
      }
    }
  }
  EXPECT_GT(tagsSeen, 100u);
  EXPECT_EQ(colliders[2]->queryTag(), colliders[4]->queryTag());
  EXPECT_EQ(colliders[6]->queryTag(), nullptr);
  EXPECT_EQ(colliders.back()->queryTag(), nullptr);
}

// A collider counts under the layer its object has at the query, however and whenever the layer
// changed: before the collider came, after, while it was off, twice over, and for two colliders on
// one object; every kind of query agrees.
TEST(PhysicsQueries, QueriesMaskByTheLayerTheObjectHasNow) {
  struct Case {
    const char* name;
    bool offWhileChanged;
    bool twoColliders;
    std::vector<int> layers;  // set in turn once the collider is in
  };
  for (const Case& c :
       {Case{"Once", false, false, {Layers::kWall}},
        Case{"Twice", false, false, {Layers::kWall, Layers::kUI}},
        Case{"Back", false, false, {Layers::kWall, Layers::kMob}},
        Case{"WhileOff", true, false, {Layers::kWall}}, Case{"TwoColliders", false, true, {Layers::kWall}},
        Case{"Nowhere", false, false, {-1}}, Case{"Unchanged", false, false, {}}}) {
    SCOPED_TRACE(c.name);
    SceneFixture fx;
    GameObject& before = fx.object("before");
    before.setLayer(Layers::kWall);
    before.transform().setPosition({-1, 0, 0});
    before.addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(0.5f)});
    GameObject& o =
        addBox(fx, "o", {1, 0, 0}, {.rigidbody = false, .layer = Layers::kMob, .size = Vec3(0.5f)});
    if (c.twoColliders) o.addComponent<SphereCollider>(SphereCollider::Settings{.radius = 0.2f});
    Physics& physics = fx.engine.system<Physics>();
    physics.overlapSphere(Vec3(0.0f), 1.0f);
    if (c.offWhileChanged) o.setActive(false);
    for (int layer : c.layers) o.setLayer(layer);
    physics.overlapSphere(Vec3(0.0f), 1.0f);
    if (c.offWhileChanged) o.setActive(true);
    int now = c.layers.empty() ? Layers::kMob : c.layers.back();
    Names mine(c.twoColliders ? 2 : 1, "o");
    for (LayerMask mask : {Layers::kEverything, kMob, kWall, Layers::bit(Layers::kUI), kMob | kWall}) {
      SCOPED_TRACE(testing::Message() << "mask " << mask);
      Names expected = (Layers::bit(now) & mask) != 0 ? mine : Names{};
      EXPECT_EQ(names(physics.overlapBox({1, 0, 0}, Vec3(0.2f), kIdentityRotation, mask)), expected);
      EXPECT_EQ(physics.checkBox({1, 0, 0}, Vec3(0.2f), kIdentityRotation, mask), !expected.empty());
      EXPECT_EQ(names(physics.overlapSphere({1, 0, 0}, 0.2f, mask)), expected);
      EXPECT_EQ(names(physics.boxCast({1, 0, -3}, Vec3(0.2f), {0, 0, 1}, 6.0f, mask)), expected);
      Names both = expected;
      if ((kWall & mask) != 0) both.insert(both.begin(), "before");
      EXPECT_EQ(names(physics.overlapSphere({0, 0, 0}, 2.0f, mask)), both);
    }
  }
}

// checkBox is the yes-or-no form of overlapBox, taking the first hit it meets: over a seeded crowd
// that is moved, re-layered, switched off and on, grown and removed between the questions (and never
// stepped, so each question first brings in what changed), with a mesh floor and a wide wall kept
// aside by the grid, every answer is whether overlapBox finds anything.
TEST(PhysicsQueries, CheckBoxAnswersWhetherOverlapBoxFindsAnything) {
  SceneFixture fx;
  addMeshFloor(fx, 10.0f);
  addBox(fx, "wall", {0, 0.5f, 9}, {.rigidbody = false, .layer = Layers::kWall, .size = {20, 1, 0.5f}});
  Physics& physics = fx.engine.system<Physics>();
  // A fixed seed repeats the same crowd and questions in every run, so a failing round and query
  // can be found again.
  Random random(5);
  std::vector<Ref<GameObject>> crowd;
  for (int i = 0; i < 60; ++i) {
    Vec3 at(random.range(-8.0f, 8.0f), 0.25f, random.range(-8.0f, 8.0f));
    crowd.emplace_back(addBox(fx, "mob", at, {.layer = Layers::kMob, .size = Vec3(0.5f)}));
  }
  const LayerMask masks[] = {kMob, kWall, Layers::kEverything, Layers::bit(Layers::kDefault)};
  int yes = 0, no = 0;
  for (int round = 0; round < 40; ++round) {
    // The index relies on the integer range leaving out its upper end; otherwise it could run past
    // the crowd.
    GameObject& o = *crowd[std::size_t(random.range(0, int(crowd.size())))];
    // Forty rounds make each of the five kinds of change eight times.
    switch (round % 5) {
      case 0:
        o.transform().setPosition({random.range(-8.0f, 8.0f), 0.25f, random.range(-8.0f, 8.0f)});
        break;
      case 1:
        o.setLayer(o.layer() == Layers::kMob ? Layers::kDefault : Layers::kMob);
        break;
      case 2:
        // An object switched off stays so until a later round of this kind happens to draw it
        // again.
        o.setActive(!o.activeSelf());
        break;
      case 3:
        o.transform().setLocalScale(Vec3(random.range(0.5f, 3.0f)));
        break;
      case 4:
        // Late boxes are not added to the crowd, so no later round changes or removes them.
        addBox(fx, "late", {random.range(-8.0f, 8.0f), 0.25f, random.range(-8.0f, 8.0f)},
               {.layer = Layers::kMob, .size = Vec3(0.5f)});
        break;
    }
    // Destroyed first and dropped from the list after, since the reference to the object comes
    // from the list's last entry. Later rounds can then no longer draw it.
    if (round == 20) fx.engine.destroyImmediate(*crowd.back());
    if (round == 20) crowd.pop_back();
    for (int q = 0; q < 30; ++q) {
      // Centres reach 2 units beyond the area where mobs are placed, which helps to give empty
      // answers too.
      Vec3 center(random.range(-10.0f, 10.0f), random.range(-0.5f, 1.0f), random.range(-10.0f, 10.0f));
      Vec3 half(random.range(0.05f, 1.5f), random.range(0.05f, 0.5f), random.range(0.05f, 1.5f));
      // Every third box is turned while the masks go round in fours, so within 12 questions each
      // mask is asked with both turned and straight boxes.
      Quat turn = q % 3 == 0 ? eulerDegrees({0, random.range(0.0f, 90.0f), 0}) : kIdentityRotation;
      LayerMask mask = masks[q % 4];
      bool found = !physics.overlapBox(center, half, turn, mask).empty();
      EXPECT_EQ(physics.checkBox(center, half, turn, mask), found)
          << "round " << round << " query " << q << " at " << center.x << ", " << center.y << ", "
          << center.z;
      (found ? yes : no) += 1;
    }
  }
  // Both answers were asked for often enough to mean something.
  EXPECT_GT(yes, 200);
  // Out of 40 * 30 = 1200 questions, more than 200 must fall on each side; otherwise a checkBox
  // that gave one constant answer could nearly pass.
  EXPECT_GT(no, 200);
}

// Towers of thin cubes in one cell, from a few to more than a placement's few cells ever hold, so
// the cell's bucket goes from in place to its spill list: at every height, under every mask, and
// over one cell or the four around its corner, checkBox and overlapBox find a cube exactly where one
// overlaps the query by more than a millimetre.
TEST(PhysicsQueries, QueriesOverATowerInOneCellFindWhatTheyOverlap) {
  constexpr float kStep = 0.1f, kCubeHalf = 0.025f, kMargin = 1e-3f;
  const Vec3 half(0.6f, 0.02f, 0.6f);
  auto layerOf = [](int i) { return i % 3 == 0 ? Layers::kDefault : Layers::kMob; };
  for (int height : {3, 8, 9, 40, 127, 128, 129, 200}) {
    SCOPED_TRACE(testing::Message() << "height " << height);
    SceneFixture fx;
    addBox(fx, "wall", {0, 0.5f, 3}, {.rigidbody = false, .layer = Layers::kWall, .size = {20, 1, 0.5f}});
    for (int i = 0; i < height; ++i)
      addBox(fx, "t" + std::to_string(i), {0.5f, kStep * float(i), 0.5f},
             {.rigidbody = false, .layer = layerOf(i), .size = Vec3(2 * kCubeHalf)});
    Physics& physics = fx.engine.system<Physics>();
    const LayerMask masks[] = {kMob, Layers::bit(Layers::kDefault), kWall, Layers::kEverything};
    int yes = 0;
    for (float y : {-1.0f, 0.0f, 0.35f, 0.3f, 0.8f, 2.0f, 5.0f, 12.75f, 19.9f, 25.0f}) {
      for (LayerMask mask : masks) {
        bool expected = false;
        for (int i = 0; i < height; ++i)
          expected = expected || ((Layers::bit(layerOf(i)) & mask) != 0 &&
                                  std::abs(kStep * float(i) - y) < half.y + kCubeHalf - kMargin);
        // One cell, and the four around its corner.
        for (Vec3 center : {Vec3(0.5f, y, 0.5f), Vec3(1.0f, y, 1.0f)}) {
          EXPECT_EQ(physics.checkBox(center, half, kIdentityRotation, mask), expected)
              << "y " << y << " mask " << mask;
          EXPECT_EQ(!physics.overlapBox(center, half, kIdentityRotation, mask).empty(), expected)
              << "y " << y << " mask " << mask;
        }
        yes += int(expected);
      }
    }
    EXPECT_GT(yes, 1);
  }
}
