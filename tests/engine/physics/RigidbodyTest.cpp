/*
 * Runs rigidbodies in a simulated scene and checks where they end up, which contact callbacks fire
 * and which body a collider belongs to. A test builds objects in a SceneFixture, advances it with
 * step or frame, then reads transforms or an event log filled by Recorder components that hold a
 * pointer to it. addFloor and addFaller share one geometry, so a landed cube has its centre near y
 * = 0.25. A parameterised test covers the settings that decide whether a body moves by itself. The
 * hierarchy tests near the end use bodies without gravity, so what changes there is which body
 * owns a collider, not where it is.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsScene.h"

using namespace physics_test;
using testing_support::SceneFixture;

namespace {

// What a falling cube does when it lands: trigger again, gravity off, position frozen, and a look at
// what is around it.
struct Lander : Component {
  void onCollisionEnter(Collider& other) override {
    ++landings;
    floorName = other.gameObject().name();
    // As a trigger the cube is no longer held up by the floor, so gravity and position are
    // switched off in the same callback to keep it from sinking through.
    getComponent<Collider>()->setTrigger(true);
    auto* body = getComponent<Rigidbody>();
    body->setUseGravity(false);
    body->setConstraints(Constraints::FreezePosition);
    // The query runs inside the callback, after the switch to trigger, so it has to find a
    // collider whose state has just changed. The kMob mask leaves out the floor, which addFloor
    // never puts on that layer.
    auto around = engine().system<Physics>().overlapBox(transform().position(), Vec3(0.25f),
                                                        kIdentityRotation, Layers::bit(Layers::kMob));
    // Exactly one hit is required, and the size test comes first so that an empty result is never
    // indexed.
    foundSelf = around.size() == 1 && around[0] == getComponent<Collider>();
  }
  int landings = 0;
  std::string floorName;
  bool foundSelf = false;
};

GameObject& addFloor(SceneFixture& fx) {
  auto& floor = fx.object("floor");
  // The box is 1 high and centred at -0.5, which puts its top face at y = 0.
  floor.transform().setPosition({0, -0.5f, 0});
  floor.addComponent<BoxCollider>(BoxCollider::Settings{.size = {20, 1, 20}});
  return floor;
}

GameObject& addFaller(SceneFixture& fx, Vec3 position) {
  auto& cube = fx.object("cube");
  cube.setLayer(Layers::kMob);
  cube.transform().setPosition(position);
  // The turn is about the vertical axis, so the bottom face stays level and the rest height is
  // half the 0.5 side, 0.25. Being non-zero, it also lets a test notice a rotation that gets lost.
  cube.transform().setRotation(eulerDegrees({0, 30, 0}));
  cube.addComponent<Rigidbody>(Rigidbody::Settings{.constraints = Constraints::FreezeRotation});
  cube.addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(0.5f)});
  return cube;
}

void expectNear(Vec3 a, Vec3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST(PhysicsRigidbody, FallingBoxLandsOnceOnTheFloorAndRestsThere) {
  SceneFixture fx;
  std::vector<Event> log;
  addFloor(fx).addComponent<Recorder>(&log);
  auto& cube = addFaller(fx, {1, 3, 2});
  cube.addComponent<Recorder>(&log);
  Quat turned = cube.transform().rotation();

  fx.step(0.3);
  // Free fall over 0.3 s covers about 0.5 * 9.81 * 0.09 = 0.44 and reaches about -2.9 in speed, so
  // both limits leave some slack.
  EXPECT_LT(cube.transform().position().y, 3.0f - 0.3f);
  EXPECT_LT(cube.getComponent<Rigidbody>()->velocity().y, -2.0f);
  fx.step(2.5);

  // Comparing whole vectors checks order and count: the floor hears of the contact before the
  // cube, and a bounce reported as a second landing would fail.
  EXPECT_EQ(log, (std::vector<Event>{{"floor", "collision", "cube"}, {"cube", "collision", "floor"}}));
  expectNear(cube.transform().position(), {1, 0.25f, 2}, 0.02f);
  EXPECT_NEAR(glm::dot(cube.transform().rotation(), turned), 1.0f, 1e-5f);
  EXPECT_NEAR(cube.getComponent<Rigidbody>()->velocity().y, 0.0f, 0.05f);
}

TEST(PhysicsRigidbody, AThrowOnLandingStopsOnlyThatCallbackAndTheCubeStillRests) {
  LogCapture capture;
  SceneFixture fx;
  std::vector<Event> log;
  addFloor(fx).addComponent<Recorder>(&log);
  auto& cube = addFaller(fx, {1, 3, 2});
  // Thrower is added ahead of Recorder on the same cube, so the cube's entry in the log shows that
  // the exception did not keep the event from its other component.
  cube.addComponent<Thrower>("onCollisionEnter");
  cube.addComponent<Recorder>(&log);
  fx.step(2.5);
  EXPECT_EQ(log, (std::vector<Event>{{"floor", "collision", "cube"}, {"cube", "collision", "floor"}}));
  expectNear(cube.transform().position(), {1, 0.25f, 2}, 0.02f);
  EXPECT_EQ(capture.count("exception in"), 1);
  EXPECT_TRUE(
      capture.contains("exception in cube.onCollisionEnter: broken onCollisionEnter; the frame goes on"));
}

TEST(PhysicsRigidbody, LandedCubeTurnsTriggerFreezesAndStaysPut) {
  SceneFixture fx;
  addFloor(fx);
  auto& cube = addFaller(fx, {0, 2, 0});
  auto& lander = cube.addComponent<Lander>();
  fx.step(2.0);
  // The checks that follow mean nothing without a landing, so a wrong count ends the test here.
  ASSERT_EQ(lander.landings, 1);
  EXPECT_EQ(lander.floorName, "floor");
  EXPECT_TRUE(lander.foundSelf);
  EXPECT_TRUE(cube.getComponent<Collider>()->isTrigger());
  Vec3 landed = cube.transform().position();
  // The cube still touches the floor during this second, yet must neither count another landing
  // nor drift.
  fx.step(1.0);
  EXPECT_EQ(lander.landings, 1);
  expectNear(cube.transform().position(), landed, 1e-6f);

  // Dropped again, it is solid and lands a second time.
  cube.getComponent<Collider>()->setTrigger(false);
  // FreezePosition has to give way here, or the cube would hang at its new height even with
  // gravity back on.
  cube.getComponent<Rigidbody>()->setConstraints(Constraints::FreezeRotation);
  cube.getComponent<Rigidbody>()->setUseGravity(true);
  cube.transform().setPosition({0, 1, 0});
  fx.step(1.5);
  EXPECT_EQ(lander.landings, 2);
}

TEST(PhysicsRigidbody, FallingThroughATriggerIsATriggerContactNotACollision) {
  SceneFixture fx;
  std::vector<Event> log;
  addFloor(fx);
  // The zone spans y = 1.25 to 1.75, while the cube's underside starts at 2.75, so the cube begins
  // clear of it and passes through before reaching the floor.
  addBox(fx, "zone", {0, 1.5f, 0}, {.rigidbody = false, .size = {2, 0.5f, 2}}).addComponent<Recorder>(&log);
  addFaller(fx, {0, 3, 0}).addComponent<Recorder>(&log);
  fx.step(2.0);
  // Stops the test before log[0] and log[1] are read from a log that is too short. The entries
  // checked below make up three, so at least one more event is expected.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], (Event{"zone", "enter", "cube"}));
  EXPECT_EQ(log[1], (Event{"cube", "enter", "zone"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), Event{"cube", "collision", "floor"}), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), Event{"cube", "enter", "zone"}), 1);
}

// One row of the table: the body's settings, the velocity it is given, and whether it should then
// be simulated. A zero in expectedDirection means no motion on that axis.
struct BodyCase {
  const char* name;
  Rigidbody::Settings settings;
  Vec3 velocity;
  bool moves;
  Vec3 expectedDirection;  // sign of the motion per axis
  friend void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsRigidbodyModes : public ::testing::TestWithParam<BodyCase> {};

TEST_P(PhysicsRigidbodyModes, ConstraintsGravityAndKinematicDecideWhatMoves) {
  const BodyCase& c = GetParam();
  SceneFixture fx;
  auto& o = fx.object("body");
  o.transform().setPosition({0, 10, 0});
  auto& body = o.addComponent<Rigidbody>(c.settings);
  o.addComponent<BoxCollider>();
  // One frame runs with both components in place before the velocity is set and isSimulated is
  // read.
  fx.frame(kStepFrame);
  body.setVelocity(c.velocity);
  EXPECT_EQ(body.isSimulated(), c.moves);
  fx.step(0.5);
  Vec3 moved = o.transform().position() - Vec3(0, 10, 0);
  for (int axis = 0; axis < 3; ++axis) {
    // For the Free case, 0.5 s at speed 2 gives about 1 on x, and the fall gives about -1.23 on y,
    // which times -1 passes the 0.1 limit; z must stay within 1e-5 of zero.
    if (c.expectedDirection[axis] == 0.0f)
      EXPECT_NEAR(moved[axis], 0.0f, 1e-5f) << "axis " << axis;
    else
      EXPECT_GT(moved[axis] * c.expectedDirection[axis], 0.1f) << "axis " << axis;
  }
}

// The last three cases get a velocity too and must still stay put: with the position fully frozen,
// gravity off or kinematic set, the body is not simulated. The case name becomes part of the test
// name, so it must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, PhysicsRigidbodyModes,
    ::testing::Values(
        BodyCase{"Free", {}, {2, 0, 0}, true, {1, -1, 0}},
        BodyCase{"FrozenXZFallsStraight",
                 {.constraints = Constraints::FreezePositionX | Constraints::FreezePositionZ},
                 {2, 0, 2},
                 true,
                 {0, -1, 0}},
        BodyCase{
            "FrozenYSlidesOnly", {.constraints = Constraints::FreezePositionY}, {2, 0, 0}, true, {1, 0, 0}},
        BodyCase{"FrozenPositionFollowsTransform",
                 {.constraints = Constraints::FreezePosition},
                 {2, 0, 0},
                 false,
                 {0, 0, 0}},
        BodyCase{"NoGravityFollowsTransform", {.useGravity = false}, {2, 0, 0}, false, {0, 0, 0}},
        BodyCase{"KinematicFollowsTransform", {.isKinematic = true}, {2, 0, 0}, false, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsRigidbody, GravityIsAWorldSettingAndBodiesCanSwitchItOff) {
  SceneFixture fx;
  Physics& physics = fx.engine.system<Physics>();
  EXPECT_EQ(physics.gravity(), Vec3(0, -9.81f, 0));
  auto& cube = addFaller(fx, {0, 5, 0});
  physics.setGravity({0, 0, 0});
  fx.step(0.5);
  EXPECT_NEAR(cube.transform().position().y, 5.0f, 1e-5f);
  physics.setGravity({0, -9.81f, 0});
  fx.step(0.5);
  EXPECT_LT(cube.transform().position().y, 4.0f);
  // By now the cube falls at about 4.9 per second. The exact comparison below shows that switching
  // gravity off also stops this motion instead of letting the cube coast.
  cube.getComponent<Rigidbody>()->setUseGravity(false);
  float y = cube.transform().position().y;
  fx.step(0.5);
  EXPECT_EQ(cube.transform().position().y, y);
}

TEST(PhysicsRigidbody, AttachedBodyIsOnTheObjectOrTheNearestAncestor) {
  SceneFixture fx;
  auto& root = fx.object("root");
  auto& rootBody = root.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
  auto& mid = fx.object("mid", &root.transform());
  auto& leaf = fx.object("leaf", &mid.transform());
  auto& leafCollider = leaf.addComponent<BoxCollider>();
  // Bodies are compared by address, and no frame runs between these changes, so the lookup must
  // follow added, disabled and reparented objects at once.
  EXPECT_EQ(leafCollider.attachedRigidbody(), &rootBody);
  auto& midBody = mid.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
  EXPECT_EQ(leafCollider.attachedRigidbody(), &midBody);
  midBody.setEnabled(false);
  EXPECT_EQ(leafCollider.attachedRigidbody(), &rootBody);
  leaf.transform().setParent(nullptr);
  EXPECT_EQ(leafCollider.attachedRigidbody(), nullptr);

  // Without a body the leaf, a trigger, no longer meets a bare trigger.
  leafCollider.setTrigger(true);
  std::vector<Event> log;
  leaf.addComponent<Recorder>(&log);
  addBox(fx, "zone", leaf.transform().position(), {.rigidbody = false});
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());
  // Back under the root, the leaf has a live body again and the overlap that was ignored now
  // counts. Only the leaf has a Recorder, hence the single entry.
  leaf.transform().setParent(&root.transform());
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"leaf", "enter", "zone"}}));
}

// A trigger's body is the first live one on its own object, else its parent's; colliders of one body
// never meet. The leaf's own bodies, the first one off, decide whether it meets the root's box.
TEST(PhysicsRigidbody, AnObjectsOwnLiveBodyTakesOverFromItsParentsForItsColliders) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& root = fx.object("root");
  root.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
  root.addComponent<BoxCollider>(BoxCollider::Settings{.isTrigger = true});
  auto& leaf = fx.object("leaf", &root.transform());
  leaf.transform().setLocalPosition({0.5f, 0, 0});
  // This body stays off throughout and comes before the other one, so the search must skip a
  // disabled body rather than stop at it.
  auto& off = leaf.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
  off.setEnabled(false);
  auto& own = leaf.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
  own.setEnabled(false);
  leaf.addComponent<BoxCollider>(BoxCollider::Settings{.isTrigger = true});
  leaf.addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());
  own.setEnabled(true);
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"leaf", "enter", "root"}}));
  // The leaf falls back to the root's body, which also owns the root's box, so two more frames
  // must log nothing.
  own.setEnabled(false);
  log.clear();
  fx.frame(kStepFrame);
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());
}

// A body that comes to a root, switched on or added, reaches a built trigger below it, right under it
// or through an object with no collider of its own: the trigger meets a bare trigger only while it
// has the body.
TEST(PhysicsRigidbody, ABodyComingToARootReachesTheBuiltTriggersBelowIt) {
  struct Case {
    const char* name;
    bool throughBareObject;
    bool addedLate;  // else there from the start, switched off
  };
  for (const Case& c :
       {Case{"switched on, two levels up", true, false}, Case{"added, right above", false, true}}) {
    SCOPED_TRACE(c.name);
    SceneFixture fx;
    std::vector<Event> log;
    auto& root = fx.object("root");
    // Stays null in the added-late case, and the test for null below picks between switching a
    // body on and adding one.
    Rigidbody* body = nullptr;
    if (!c.addedLate) {
      body = &root.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
      body->setEnabled(false);
    }
    Transform* above = &root.transform();
    if (c.throughBareObject) above = &fx.object("mid", above).transform();
    auto& leaf = fx.object("leaf", above);
    leaf.transform().setLocalPosition({3, 0, 0});
    leaf.addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(0.5f), .isTrigger = true});
    leaf.addComponent<Recorder>(&log);
    addBox(fx, "zone", {3, 0, 0}, {.rigidbody = false});
    // The leaf's trigger goes through a frame without a live body first, so the later change has
    // to reach a collider that already exists.
    fx.frame(kStepFrame);
    EXPECT_TRUE(log.empty());
    if (body)
      body->setEnabled(true);
    else
      body = &root.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
    fx.frame(kStepFrame);
    EXPECT_EQ(log, (std::vector<Event>{{"leaf", "enter", "zone"}}));
    body->setEnabled(false);
    log.clear();
    fx.frame(kStepFrame);
    EXPECT_TRUE(log.empty());
  }
}

TEST(PhysicsRigidbody, BoxLandsOnAMeshFloor) {
  SceneFixture fx;
  std::vector<Event> log;
  addMeshFloor(fx, 20.0f);
  auto& cube = addFaller(fx, {0, 2, 0});
  cube.addComponent<Recorder>(&log);
  fx.step(2.0);
  // The whole-log comparison allows just one landing event for the mesh. Resting at 0.25 puts its
  // surface at y = 0, as with the box floor, though with a wider tolerance.
  EXPECT_EQ(log, (std::vector<Event>{{"cube", "collision", "meshFloor"}}));
  EXPECT_NEAR(cube.transform().position().y, 0.25f, 0.05f);
}
