/*
 * Checks which pairs of colliders raise trigger or collision callbacks, in what order, and when a
 * pair begins, continues or ends. The tests place boxes or spheres, run frames and compare a log
 * that Recorder or IdRecorder fills through a pointer; the first step of a trigger overlap gives
 * enter, the following ones give stay. Parameterised suites vary trigger and body flags, exact
 * shape, collision group and place in the grid, while the crowd suite runs one seeded scene twice.
 * The order in which objects are created matters, because the lower collider id is told first and
 * the expected logs rely on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SphereCollider.h"

using namespace physics_test;
using testing_support::SceneFixture;

TEST(PhysicsTriggers, EnterOnceThenStayEveryStepThenNothingAfterSeparation) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& mover = addBox(fx, "mover", {-5, 0, 0});
  mover.addComponent<Recorder>(&log);
  auto& zone = addBox(fx, "zone", {0, 0, 0}, {.rigidbody = false});
  zone.addComponent<Recorder>(&log);

  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());

  mover.transform().setPosition({0.5f, 0, 0});
  fx.frame(kStepFrame);
  // The mover comes first because its collider was created first, not because it is the one that
  // moved.
  EXPECT_EQ(log, (std::vector<Event>{{"mover", "enter", "zone"}, {"zone", "enter", "mover"}}));

  log.clear();
  for (int i = 0; i < 3; ++i) fx.frame(kStepFrame);
  std::vector<Event> stays;
  for (int i = 0; i < 3; ++i) {
    stays.push_back({"mover", "stay", "zone"});
    stays.push_back({"zone", "stay", "mover"});
  }
  EXPECT_EQ(log, stays);

  log.clear();
  mover.transform().setPosition({5, 0, 0});
  // Separation is silent: no event of its own is logged, and the stay events simply stop.
  for (int i = 0; i < 5; ++i) fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());

  // Coming back is a new contact.
  mover.transform().setPosition({0, 0, 0});
  fx.frame(kStepFrame);
  // Getting enter here rather than stay shows that the pair was forgotten while the two were
  // apart.
  EXPECT_EQ(log, (std::vector<Event>{{"mover", "enter", "zone"}, {"zone", "enter", "mover"}}));
}

namespace {
// Counts the frames that got as far as lateUpdate. It sits on an object without a collider, so its
// count tells whether a throw in a contact callback cut the frame short.
struct LateCounter : Component {
  void lateUpdate() override { ++frames; }
  int frames = 0;
};
}  // namespace

// A faulty trigger callback must not end the game: the components after it on the same object and
// the other side still hear of the contact, the frame runs to its end, and the fault is one log line.
TEST(PhysicsTriggers, AThrowFromACallbackStopsOnlyThatCallback) {
  for (const char* hook : {"onTriggerEnter", "onTriggerStay"}) {
    SCOPED_TRACE(hook);
    LogCapture capture;
    SceneFixture fx;
    std::vector<Event> log;
    auto& mover = addBox(fx, "mover", {-5, 0, 0});
    mover.addComponent<Thrower>(hook);
    mover.addComponent<Recorder>(&log);
    addBox(fx, "zone", {0, 0, 0}, {.rigidbody = false}).addComponent<Recorder>(&log);
    auto& later = fx.object("later").addComponent<LateCounter>();

    // The first frame has no contact, the second gives enter and the third gives stay. Each hook
    // therefore runs exactly once, which is why a single log line is expected for either of them.
    fx.frame(kStepFrame);
    mover.transform().setPosition({0.5f, 0, 0});
    fx.frame(kStepFrame);
    fx.frame(kStepFrame);

    EXPECT_EQ(log, (std::vector<Event>{{"mover", "enter", "zone"},
                                       {"zone", "enter", "mover"},
                                       {"mover", "stay", "zone"},
                                       {"zone", "stay", "mover"}}));
    EXPECT_EQ(later.frames, 3);
    // The two counts work together: this one rules out any further exception line, the next one
    // pins the text of the single line that is there.
    EXPECT_EQ(capture.count("exception in"), 1);
    EXPECT_EQ(
        capture.count(std::string("exception in mover.") + hook + ": broken " + hook + "; the frame goes on"),
        1);
  }
}

struct PairCase {
  const char* name;
  // The flags say whether each box is a trigger and whether it has a rigid body. The boxes overlap
  // in each case, so the flags alone decide the outcome.
  bool aTrigger, aBody, bTrigger, bBody;
  bool expectTrigger;
  friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsTriggerPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(PhysicsTriggerPairs, NeedATriggerAndARigidBody) {
  const PairCase& c = GetParam();
  SceneFixture fx;
  std::vector<Event> log;
  addBox(fx, "a", {0, 0, 0}, {.trigger = c.aTrigger, .rigidbody = c.aBody}).addComponent<Recorder>(&log);
  addBox(fx, "b", {0.5f, 0, 0}, {.trigger = c.bTrigger, .rigidbody = c.bBody}).addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  fx.frame(kStepFrame);
  // The failure message may call log.front() because gtest evaluates it only when the check fails,
  // and then the log is not empty.
  if (c.expectTrigger)
    EXPECT_EQ(log, (std::vector<Event>{
                       {"a", "enter", "b"}, {"b", "enter", "a"}, {"a", "stay", "b"}, {"b", "stay", "a"}}));
  else
    EXPECT_TRUE(log.empty()) << log.size() << " events, first: " << log.front();
}

// An event needs at least one trigger and at least one body in the pair, and it does not matter
// whether the same box supplies both. TwoBareTriggers lacks the body and KinematicSolids lacks the
// trigger.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PhysicsTriggerPairs,
    ::testing::Values(PairCase{"TriggerWithBodyAndBareTrigger", true, true, true, false, true},
                      PairCase{"TriggersBothWithBodies", true, true, true, true, true},
                      PairCase{"BareTriggerAndSolidWithBody", true, false, false, true, true},
                      PairCase{"TriggerWithBodyAndBareSolid", true, true, false, false, true},
                      PairCase{"TwoBareTriggers", true, false, true, false, false},
                      PairCase{"BareTriggerAndBareSolid", true, false, false, false, false},
                      // Solid against solid with no simulated body: neither a trigger nor a collision.
                      PairCase{"KinematicSolids", false, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Exact shapes: boxes whose bounding boxes meet but which do not, touching faces, rotations, scale.
struct ShapeCase {
  const char* name;
  // True makes a sphere of radius 0.5, false a box of default size. Shape a stays at the origin
  // with scale 1, so place and scale vary only for b.
  bool aSphere;
  Vec3 aRotation;  // Euler degrees
  bool bSphere;
  Vec3 bPosition;
  Vec3 bRotation;
  Vec3 bScale;
  bool overlap;
  friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsTriggerShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PhysicsTriggerShapes, OverlapIsExactAndTouchingIsNotOverlap) {
  const ShapeCase& c = GetParam();
  SceneFixture fx;
  std::vector<Event> log;
  auto make = [&](const char* name, bool sphere, Vec3 position, Vec3 rotation, Vec3 scale) {
    GameObject& o = fx.object(name);
    o.transform().setPosition(position);
    o.transform().setRotation(eulerDegrees(rotation));
    o.transform().setLocalScale(scale);
    // Both shapes get a body and are triggers, so a missing event can only come from the shape
    // test. Without gravity they stay exactly where the case puts them.
    o.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
    if (sphere)
      o.addComponent<SphereCollider>(SphereCollider::Settings{.radius = 0.5f, .isTrigger = true});
    else
      o.addComponent<BoxCollider>(BoxCollider::Settings{.isTrigger = true});
    o.addComponent<Recorder>(&log);
  };
  make("a", c.aSphere, {0, 0, 0}, c.aRotation, Vec3(1.0f));
  make("b", c.bSphere, c.bPosition, c.bRotation, c.bScale);
  fx.frame(kStepFrame);
  EXPECT_EQ(!log.empty(), c.overlap);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PhysicsTriggerShapes,
    ::testing::Values(
        ShapeCase{"BoxFacesTouching", false, {}, false, {1, 0, 0}, {}, Vec3(1), false},
        ShapeCase{"BoxesOverlapping", false, {}, false, {0.99f, 0, 0}, {}, Vec3(1), true},
        ShapeCase{"BoxesStackedTouching", false, {}, false, {0, 1, 0}, {}, Vec3(1), false},
        ShapeCase{"TurnedBoxCornerShort",
                  false,
                  {},
                  false,
                  {0.5f + 0.7071f + 0.01f, 0, 0},
                  {0, 45, 0},
                  Vec3(1),
                  false},
        ShapeCase{
            "TurnedBoxCornerIn", false, {}, false, {0.5f + 0.7071f - 0.05f, 0, 0}, {0, 45, 0}, Vec3(1), true},
        // Only the cross product of two edges separates these, and their bounding boxes overlap.
        ShapeCase{
            "CrossedEdgesApart", false, {0, 0, 45}, false, {0.76f, 0.95f, 0.76f}, {45, 0, 0}, Vec3(1), false},
        ShapeCase{
            "CrossedEdgesIn", false, {0, 0, 45}, false, {0.72f, 0.9f, 0.72f}, {45, 0, 0}, Vec3(1), true},
        ShapeCase{"ScaledBoxReaches", false, {}, false, {1.4f, 0, 0}, {}, {2, 1, 1}, true},
        ShapeCase{"ScaledBoxTouches", false, {}, false, {1.5f, 0, 0}, {}, {2, 1, 1}, false},
        ShapeCase{"SphereNearBoxEdge", false, {}, true, {0.8f, 0.8f, 0}, {}, Vec3(1), true},
        ShapeCase{"SphereBesideBoxEdge", false, {}, true, {0.9f, 0.9f, 0}, {}, Vec3(1), false},
        ShapeCase{"SpheresTouching", true, {}, true, {1, 0, 0}, {}, Vec3(1), false},
        ShapeCase{"SpheresOverlapping", true, {}, true, {0.98f, 0, 0}, {}, Vec3(1), true},
        ShapeCase{"ScaledSphereTakesLargestAxis", true, {}, true, {1.4f, 0, 0}, {}, {1, 2, 1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsTriggers, ChildOfAMovedRootTriggersAtTheMovedPlace) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& team = fx.object("team");
  auto& member = addBox(fx, "member", {1, 0, 0}, {}, &team.transform());
  member.addComponent<Recorder>(&log);
  addBox(fx, "far", {11, 0, 0}, {.rigidbody = false});
  addBox(fx, "behind", {10, 0, -1}, {.rigidbody = false});
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());

  // Only the root is moved, yet the member at offset 1 must be tested at x 11. There it merely
  // touches "behind", which is exactly 1 away along both x and z, so only "far" is entered.
  team.transform().setPosition({10, 0, 0});
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"member", "enter", "far"}}));

  // A quarter turn of the root swings the member from +x to -z.
  log.clear();
  team.transform().setRotation(eulerDegrees({0, 90, 0}));
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"member", "enter", "behind"}}));
}

namespace {

// Records the order of every callback by collider ids.
struct IdRecorder : Component {
  // Each entry holds the step number, the id of the receiving collider and the id of the other
  // one. Enter and stay write the same form, so the log shows the order of callbacks but not their
  // kind.
  IdRecorder(std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>>* log, Physics* physics)
      : log(log), physics(physics) {}
  void onTriggerEnter(Collider& other) override { add(other); }
  void onTriggerStay(Collider& other) override { add(other); }
  void add(Collider& other) {
    log->emplace_back(physics->stepCount(), getComponent<Collider>()->id(), other.id());
  }
  std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>>* log;
  Physics* physics;
};

// Carries the whole team through the standing crowd, by 5.2 in x and 2 in z over the 40 frames of
// runCrowd, so pairs keep beginning and ending.
struct Mover : Component {
  void update() override { transform().translate({0.13f, 0, 0.05f}); }
};

// The crowd's colliders get ids from idsUsed + 1 on.
std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>> runCrowd(std::uint64_t seed,
                                                                              int idsUsed = 0) {
  SceneFixture fx(seed);
  std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>> log;
  Physics& physics = fx.engine.system<Physics>();
  // Each box takes a collider id and is gone again before the first frame, so only the ids of the
  // crowd shift and the layout stays the same.
  for (int i = 0; i < idsUsed; ++i) fx.engine.destroyImmediate(addBox(fx, "used", {0, -50, 0}));
  auto& root = fx.object("team");
  root.addComponent<Mover>();
  for (int i = 0; i < 40; ++i) {
    // Positions come from the engine's seeded random source. Adding a draw or changing the order
    // of draws would change the whole layout for a given seed.
    Vec2 p = fx.engine.random().insideUnitCircle() * 2.0f;
    addBox(fx, "m", {p.x, 0, p.y}, {.size = Vec3(0.5f)}, &root.transform())
        .addComponent<IdRecorder>(&log, &physics);
  }
  for (int i = 0; i < 80; ++i) {
    Vec2 p = fx.engine.random().insideUnitCircle() * 6.0f;
    // Every second standing box has no body. Two such boxes overlapping each other stay silent,
    // while one of them meeting a team member is reported.
    addBox(fx, "s", {p.x + 4, 0, p.y}, {.rigidbody = i % 2 == 0, .size = Vec3(0.5f)})
        .addComponent<IdRecorder>(&log, &physics);
  }
  for (int i = 0; i < 40; ++i) fx.frame(1.0f / 60.0f);
  return log;
}

}  // namespace

class PhysicsCrowd : public ::testing::TestWithParam<int> {};

// A step of a crowd this size has well over a hundred pairs; with 200 ids used first, the ids of
// one step cross a byte boundary.
TEST_P(PhysicsCrowd, CallbackOrderIsSortedByColliderIdsAndRepeatsForASeed) {
  auto first = runCrowd(7, GetParam());
  auto second = runCrowd(7, GetParam());
  // Keeps the comparisons below from passing on an empty or nearly empty log.
  ASSERT_GT(first.size(), 100u);
  EXPECT_EQ(first, second);
  // Finds the longest run of entries with the same step number; inStep restarts at 1 whenever the
  // step changes. Each pair writes two entries, one per side, so more than 200 entries in a step
  // mean more than 100 pairs.
  std::size_t busiest = 0, inStep = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    inStep = i > 0 && std::get<0>(first[i]) == std::get<0>(first[i - 1]) ? inStep + 1 : 1;
    busiest = std::max(busiest, inStep);
  }
  EXPECT_GT(busiest, 2u * 100u) << "pairs in the busiest step";
  // Within a step, pairs come by (lower id, higher id); each pair tells the lower id first.
  for (std::size_t i = 1; i < first.size(); ++i) {
    auto [stepA, selfA, otherA] = first[i - 1];
    auto [stepB, selfB, otherB] = first[i];
    // The order holds only within a step, since the ids start from the low end again in the next
    // one.
    if (stepA != stepB) continue;
    // Both sides of a pair get the same key: for ids 5 and 9 the entries (5, 9) and (9, 5) both
    // give (5, 9), and the one received by 5 must come first. std::minmax returns references, here
    // to the named bindings above; called on temporaries it would leave them dangling.
    auto keyA = std::minmax(selfA, otherA), keyB = std::minmax(selfB, otherB);
    EXPECT_LE(keyA, keyB) << "at " << i;
    if (keyA == keyB) {
      EXPECT_LT(selfA, selfB);
    }
  }
}

// The crowd has 40 + 80 colliders, so the second case uses ids 201 to 320 and passes 256. An order
// that compared only the lowest byte would hold in the first case and break in the second.
INSTANTIATE_TEST_SUITE_P(Ids, PhysicsCrowd, ::testing::Values(0, 200),
                         [](const auto& info) { return "From" + std::to_string(info.param); });

TEST(PhysicsTriggers, NearlyParallelBoxesOverlapWhateverTheRounding) {
  // Teammates share their root's rotation up to rounding, so their edges are parallel or nearly so:
  // the cross products of those edges are noise and must not separate them.
  for (float twist : {0.0f, 0.003f, 0.01f, 0.03f, 0.1f, 0.3f}) {
    for (int degrees = 0; degrees < 360; degrees += 13) {
      SceneFixture fx;
      std::vector<Event> log;
      auto& team = fx.object("team");
      team.transform().setPosition({-24.7f, 0, 11.9f});
      team.transform().setRotation(eulerDegrees({0, float(degrees), 0}));
      // addBox is given world positions even when it gets a parent, so the team's local places are
      // converted first.
      auto at = [&](Vec3 local) { return team.transform().transformPoint(local); };
      addBox(fx, "a", at({0.1f, 0.25f, 0.2f}), {.size = Vec3(0.5f)}, &team.transform())
          .addComponent<Recorder>(&log);
      // Has no Recorder, so the overlap appears in the log only from a's side. The twist is in
      // degrees and turns this box slightly against its teammates, about two axes at once.
      auto& b = addBox(fx, "b", at({0.123f, 0.25f, 0.643f}), {.size = Vec3(0.5f)}, &team.transform());
      b.transform().setLocalRotation(eulerDegrees({twist, twist, 0}));
      // Its distance to a is exactly half a side plus half a side along x, and it is 0.743 from b
      // along z. Any event it logs would be a contact that rounding made up.
      addBox(fx, "c", at({0.6f, 0.25f, -0.1f}), {.size = Vec3(0.5f)}, &team.transform())
          .addComponent<Recorder>(&log);
      fx.frame(kStepFrame);
      // a and b overlap by 0.057 along z; a and c only touch.
      ASSERT_EQ(log, (std::vector<Event>{{"a", "enter", "b"}}))
          << "at " << degrees << " degrees, twist " << twist;
    }
  }
}

// Collision groups: colliders of one nonzero group never pair; group 0 meets all.
struct GroupCase {
  const char* name;
  int aGroup, bGroup;
  bool aTrigger, bTrigger;
  bool meet;
  friend void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsCollisionGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(PhysicsCollisionGroups, OneNonzeroGroupNeverMeets) {
  const GroupCase& c = GetParam();
  SceneFixture fx;
  std::vector<Event> log;
  auto& a = addBox(fx, "a", {0, 0, 0}, {.trigger = c.aTrigger});
  a.addComponent<Recorder>(&log);
  a.getComponent<BoxCollider>()->setCollisionGroup(c.aGroup);
  // b falls onto a when solid, so a solid pair can make a collision.
  auto& b = addBox(fx, "b", {0.5f, 0.2f, 0}, {.trigger = c.bTrigger, .gravity = !c.bTrigger});
  b.addComponent<Recorder>(&log);
  b.getComponent<BoxCollider>()->setCollisionGroup(c.bGroup);
  fx.frame(kStepFrame);
  fx.frame(kStepFrame);
  // Only the presence of events is compared, because a trigger pair and a solid pair log different
  // kinds.
  EXPECT_EQ(!log.empty(), c.meet) << log.size() << " events";
  // Queries still see both, whatever their groups.
  EXPECT_EQ(names(fx.engine.system<Physics>().overlapBox({0.25f, 0, 0}, Vec3(0.1f), kIdentityRotation,
                                                         Layers::kEverything)),
            (std::vector<std::string>{"a", "b"}));
}

// BothUngrouped shows that two equal groups of 0 do not count as one group. SameGroupSolids and
// the last case both let a solid b fall on a solid a, so only the groups explain the different
// results.
INSTANTIATE_TEST_SUITE_P(
    Groups, PhysicsCollisionGroups,
    ::testing::Values(GroupCase{"BothUngrouped", 0, 0, true, true, true},
                      GroupCase{"SameGroupTriggers", 3, 3, true, true, false},
                      GroupCase{"SameGroupTriggerAndFallingSolid", 3, 3, true, false, false},
                      GroupCase{"SameGroupSolids", 2, 2, false, false, false},
                      GroupCase{"DifferentGroups", 1, 2, true, true, true},
                      GroupCase{"GroupedAndUngrouped", 1, 0, true, true, true},
                      GroupCase{"UngroupedSolidFallsOnGroupedSolid", 0, 5, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsCollisionGroups, JoiningEndsAPairAtTheNextStepAndLeavingStartsItAgain) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& team = addBox(fx, "team", {0, 0, 0});
  team.getComponent<BoxCollider>()->setCollisionGroup(4);
  team.addComponent<Recorder>(&log);
  auto& mob = addBox(fx, "mob", {0.5f, 0, 0});
  mob.addComponent<Recorder>(&log);
  // A third collider keeps the pair cache from being only this pair.
  addBox(fx, "bystander", {0.2f, 0.3f, 0}).addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  // Counts events between two objects in either direction, so one pair gives 2 in a step, one from
  // each side.
  auto involving = [&](const char* x, const char* y) {
    return std::count_if(log.begin(), log.end(), [&](const Event& e) {
      return (e.receiver == x && e.other == y) || (e.receiver == y && e.other == x);
    });
  };
  EXPECT_EQ(involving("team", "mob"), 2);

  // Recruited from inside a callback, as the game does it: this step's events still come.
  struct Recruit : Component {
    void onTriggerStay(Collider& other) override {
      if (on && other.gameObject().name() == "team") getComponent<BoxCollider>()->setCollisionGroup(4);
    }
    // Has to be cleared before the mob leaves the group, otherwise a later stay from the team
    // would put it back into group 4.
    bool on = true;
  };
  mob.addComponent<Recruit>();
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(involving("team", "mob"), 2);
  log.clear();
  for (int i = 0; i < 3; ++i) fx.frame(kStepFrame);
  EXPECT_EQ(involving("team", "mob"), 0);
  // Three steps with two sides each: joining a group ends only the pair with the team and leaves
  // the one with the ungrouped bystander running as stay.
  EXPECT_EQ(involving("mob", "bystander"), 6);

  // Back to no group: the two meet again, as a new contact.
  mob.getComponent<Recruit>()->on = false;
  mob.getComponent<BoxCollider>()->setCollisionGroup(0);
  log.clear();
  fx.frame(kStepFrame);
  // Pairs follow the order of creation: team and mob, team and bystander, mob and bystander. Only
  // the first pair starts anew, while the other two go on as stay in the same step.
  EXPECT_EQ(log, (std::vector<Event>{{"team", "enter", "mob"},
                                     {"mob", "enter", "team"},
                                     {"team", "stay", "bystander"},
                                     {"bystander", "stay", "team"},
                                     {"mob", "stay", "bystander"},
                                     {"bystander", "stay", "mob"}}));
}

// Wherever two boxes meet (inside a cell of the broadphase's grid, across the lines between cells,
// far from the origin, a large box with small ones), each overlap is one pair: one enter on each
// side, then one stay a step.
struct PlaceCase {
  const char* name;
  Vec3 a, b;
  Vec3 aSize, bSize;
  friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsPairPlaces : public ::testing::TestWithParam<PlaceCase> {};

// The exact log catches both ways a grid can go wrong: a pair missed across a cell line, and a
// pair found in several shared cells and reported more than once.
TEST_P(PhysicsPairPlaces, EachOverlapIsOnePairWherever) {
  const PlaceCase& c = GetParam();
  SceneFixture fx;
  std::vector<Event> log;
  addBox(fx, "a", c.a, {.size = c.aSize}).addComponent<Recorder>(&log);
  addBox(fx, "b", c.b, {.size = c.bSize}).addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{
                     {"a", "enter", "b"}, {"b", "enter", "a"}, {"a", "stay", "b"}, {"b", "stay", "a"}}));
}

// The overlaps are real but often small. TwoLargeOnes share only x 3.5 to 5, and the small box on
// the large floor reaches 0.1 into it. At FarOut a float near 40000 moves in steps of about 0.004,
// still far finer than the overlap of about 0.2.
INSTANTIATE_TEST_SUITE_P(
    Places, PhysicsPairPlaces,
    ::testing::Values(
        PlaceCase{"InsideOneCell", {0.3f, 0, 0.3f}, {0.5f, 0, 0.5f}, Vec3(0.25f), Vec3(0.25f)},
        PlaceCase{"AcrossALineInX", {0.9f, 0, 0.5f}, {1.15f, 0, 0.5f}, Vec3(0.5f), Vec3(0.5f)},
        PlaceCase{"AcrossALineInZ", {-0.5f, 0, -0.1f}, {-0.5f, 0, 0.2f}, Vec3(0.5f), Vec3(0.5f)},
        PlaceCase{"OverACorner", {-0.1f, 0, -0.1f}, {0.15f, 0, 0.2f}, Vec3(0.5f), Vec3(0.5f)},
        PlaceCase{"StackedInY", {2.5f, 0, 2.5f}, {2.5f, 0.4f, 2.5f}, Vec3(0.5f), Vec3(0.5f)},
        PlaceCase{"FarOut", {-40001.2f, 0, 35000.7f}, {-40000.9f, 0, 35001.0f}, Vec3(0.5f), Vec3(0.5f)},
        PlaceCase{"SmallOnALargeFloor", {3.7f, 0.4f, -8.2f}, {0, 0, 0}, Vec3(0.5f), {60, 0.5f, 60}},
        PlaceCase{"TwoLargeOnes", {-5, 0, 0}, {5, 0, 3}, {20, 1, 2}, {3, 1, 20}},
        PlaceCase{"LargeOverTheFarSide", {-30, 0, -30}, {-38.9f, 0, -38.9f}, {20, 1, 20}, Vec3(0.6f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsTriggers, MoversFarAcrossTheGridMeetOnlyWhereTheyAre) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& mover = addBox(fx, "mover", {0, 0, 0}, {.size = Vec3(0.5f)});
  mover.addComponent<Recorder>(&log);
  // A crowd in a row of cells the mover will pass over, and one far away.
  for (int i = 0; i < 12; ++i)
    addBox(fx, "row" + std::to_string(i), {float(i) * 0.6f + 10.0f, 0, 0},
           {.rigidbody = false, .size = Vec3(0.5f)});
  addBox(fx, "far", {500, 0, -500}, {.rigidbody = false, .size = Vec3(0.5f)});
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());

  // Also clears the log, so each call reports only what happened since the call before.
  auto metThisStep = [&]() {
    std::vector<std::string> met;
    for (const Event& e : log)
      if (e.receiver == "mover") met.push_back(e.other + " " + e.kind);
    log.clear();
    return met;
  };
  mover.transform().setPosition({500.2f, 0, -500.2f});
  fx.frame(kStepFrame);
  // The jump passes the row in a single frame without meeting it, since contacts are taken from
  // where the mover stands at the step and not from its path.
  EXPECT_EQ(metThisStep(), (std::vector<std::string>{"far enter"}));
  // Over the row: two neighbours at once, then on along the row, one step at a time.
  mover.transform().setPosition({13.3f, 0, 0});
  fx.frame(kStepFrame);
  // Row boxes stand 0.6 apart, so row5 is at 13.0 and row6 at 13.6. Both are 0.3 from the mover,
  // less than the 0.5 at which boxes of this size touch, while row4 and row7 are 0.9 away.
  EXPECT_EQ(metThisStep(), (std::vector<std::string>{"row5 enter", "row6 enter"}));
  mover.transform().setPosition({13.7f, 0, 0.1f});
  fx.frame(kStepFrame);
  EXPECT_EQ(metThisStep(), (std::vector<std::string>{"row6 stay"}));
  // From here row6 is 0.3 behind and row7, at 14.2, is 0.3 ahead, so one pair continues while
  // another begins in the same step.
  mover.transform().setPosition({13.9f, 0, 0.1f});
  fx.frame(kStepFrame);
  EXPECT_EQ(metThisStep(), (std::vector<std::string>{"row6 stay", "row7 enter"}));
  mover.transform().setPosition({0, 0, 0});
  fx.frame(kStepFrame);
  EXPECT_TRUE(metThisStep().empty());
}
