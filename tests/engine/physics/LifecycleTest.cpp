#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsScene.h"

using namespace physics_test;
using testing_support::SceneFixture;

namespace {

// Runs an action on the first trigger contact it hears of.
struct OnEnter : Component {
  explicit OnEnter(std::function<void(Collider&)> action) : action(std::move(action)) {}
  void onTriggerEnter(Collider& other) override {
    if (action) std::exchange(action, nullptr)(other);
  }
  std::function<void(Collider&)> action;
};

}  // namespace

TEST(PhysicsLifecycle, ObjectDestroyedInACallbackKeepsItsCallbacksUntilTheFrameEnds) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& hunter = addBox(fx, "hunter", {0, 0, 0});
  hunter.addComponent<OnEnter>([&](Collider& other) { fx.engine.destroy(other.gameObject()); });
  hunter.addComponent<Recorder>(&log);
  Ref<GameObject> prey(addBox(fx, "prey", {0.5f, 0, 0}));
  prey->addComponent<Recorder>(&log);

  // Three steps in one frame: the prey is removed only when the frame ends.
  fx.frame(3 * kStepFrame);
  EXPECT_FALSE(prey);
  EXPECT_EQ(log, (std::vector<Event>{{"hunter", "enter", "prey"},
                                     {"prey", "enter", "hunter"},
                                     {"hunter", "stay", "prey"},
                                     {"prey", "stay", "hunter"},
                                     {"hunter", "stay", "prey"},
                                     {"prey", "stay", "hunter"}}));
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());
}

TEST(PhysicsLifecycle, DeactivatedInACallbackLeavesAtOnceAndEntersAgainWhenBack) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& hunter = addBox(fx, "hunter", {0, 0, 0});
  hunter.addComponent<OnEnter>([&](Collider& other) { other.gameObject().setActive(false); });
  hunter.addComponent<Recorder>(&log);
  auto& prey = addBox(fx, "prey", {0.5f, 0, 0});
  prey.addComponent<Recorder>(&log);
  // A third collider in another pair with the prey, later in the step's order.
  addBox(fx, "zone", {0.7f, 0, 0}, {.rigidbody = false}).addComponent<Recorder>(&log);

  fx.frame(kStepFrame);
  // The hunter's components after OnEnter still hear nothing of a prey that has left.
  EXPECT_EQ(log, (std::vector<Event>{{"hunter", "enter", "zone"}, {"zone", "enter", "hunter"}}));
  EXPECT_TRUE(fx.engine.system<Physics>().overlapBox({0.5f, 0, 0}, Vec3(0.1f), kIdentityRotation).size() ==
              2);

  log.clear();
  prey.setActive(true);
  fx.frame(kStepFrame);
  // Pairs come by collider ids: hunter, prey, zone.
  EXPECT_EQ(log, (std::vector<Event>{{"hunter", "enter", "prey"},
                                     {"prey", "enter", "hunter"},
                                     {"hunter", "stay", "zone"},
                                     {"zone", "stay", "hunter"},
                                     {"prey", "enter", "zone"},
                                     {"zone", "enter", "prey"}}));
}

TEST(PhysicsLifecycle, ColliderRemovedImmediatelyInACallbackIsSkippedSafely) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& hunter = addBox(fx, "hunter", {0, 0, 0});
  hunter.addComponent<OnEnter>([&](Collider& other) { fx.engine.destroyImmediate(other); });
  hunter.addComponent<Recorder>(&log);
  auto& prey = addBox(fx, "prey", {0.5f, 0, 0});
  prey.addComponent<Recorder>(&log);
  fx.frame(2 * kStepFrame);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(prey.getComponent<Collider>(), nullptr);
}

TEST(PhysicsLifecycle, CollidersAddedInACallbackJoinFromTheNextStep) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& hunter = addBox(fx, "hunter", {0, 0, 0});
  hunter.addComponent<OnEnter>([&](Collider&) {
    addBox(fx, "spawn", {0, 0, 0.5f}, {.rigidbody = false}).addComponent<Recorder>(&log);
  });
  addBox(fx, "zone", {0.5f, 0, 0}, {.rigidbody = false});
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"spawn", "enter", "hunter"}}));
}

TEST(PhysicsLifecycle, DisabledColliderLeavesTheWorld) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& a = addBox(fx, "a", {0, 0, 0});
  a.addComponent<Recorder>(&log);
  addBox(fx, "b", {0.5f, 0, 0}, {.rigidbody = false});
  fx.frame(kStepFrame);
  ASSERT_EQ(log.size(), 1u);
  a.getComponent<Collider>()->setEnabled(false);
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(fx.engine.system<Physics>().overlapBox({-0.3f, 0, 0}, Vec3(0.1f), kIdentityRotation).empty());
}

struct StepCase {
  const char* name;
  float timeScale;
  std::vector<float> frames;
  std::uint64_t steps;
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsStepping : public ::testing::TestWithParam<StepCase> {};

TEST_P(PhysicsStepping, FixedStepsOfScaledTime) {
  const StepCase& c = GetParam();
  SceneFixture fx;
  Physics& physics = fx.engine.system<Physics>();
  fx.engine.time().setTimeScale(c.timeScale);
  for (float dt : c.frames) fx.frame(dt);
  EXPECT_EQ(physics.stepCount(), c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PhysicsStepping,
    ::testing::Values(StepCase{"ShortFrameRunsNone", 1, {0.01f}, 0},
                      StepCase{"TwoShortFramesRunOne", 1, {0.01f, 0.01f}, 1},
                      StepCase{"ExactStepFramesRunOneEach", 1, std::vector<float>(50, 0.02f), 50},
                      StepCase{"SixtyHertzSecond", 1, std::vector<float>(60, 1.0f / 60.0f), 50},
                      StepCase{"LongFrameRunsSeveral", 1, {0.1f}, 5},
                      StepCase{"HugeFrameIsCapped", 1, {1.0f, 0.01f}, Physics::kMaxStepsPerFrame},
                      StepCase{"HalfSpeed", 0.5f, std::vector<float>(10, 0.02f), 5},
                      StepCase{"Paused", 0, std::vector<float>(10, 0.02f), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Many colliders leaving in one frame go out of Bullet together; the pairs among the others must
// come through untouched, and nothing may still see the ones that left.
TEST(PhysicsLifecycle, TeamDestroyedInOneFrameLeavesTogetherAndTheRestKeepTheirPairs) {
  SceneFixture fx;
  std::vector<Event> log;
  // A row of zones, each overlapping the next, and a team of boxes across the row, below one root.
  for (int i = 0; i < 6; ++i)
    addBox(fx, "zone" + std::to_string(i), {0.8f * float(i), 0, 0}, {.rigidbody = false})
        .addComponent<Recorder>(&log);
  auto& keeper = addBox(fx, "keeper", {0.4f, 0, 0});
  keeper.addComponent<Recorder>(&log);
  Ref<GameObject> team(fx.object("team"));
  for (int i = 0; i < 12; ++i)
    addBox(fx, "member", {0.35f * float(i), 0, 0.3f}, {}, &team->transform()).addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  ASSERT_GT(log.size(), 24u);

  fx.engine.destroy(*team);
  fx.frame(0.0f);
  EXPECT_FALSE(team);
  Physics& physics = fx.engine.system<Physics>();
  EXPECT_EQ(names(physics.overlapBox({2, 0, 0.3f}, {3, 0.1f, 0.1f}, kIdentityRotation)),
            (std::vector<std::string>{"zone0", "zone1", "zone2", "zone3", "zone4", "zone5", "keeper"}));

  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"zone0", "stay", "keeper"},
                                     {"keeper", "stay", "zone0"},
                                     {"zone1", "stay", "keeper"},
                                     {"keeper", "stay", "zone1"}}));
}

TEST(PhysicsLifecycle, CollidersSwitchedOffAndOnInOneFrameEnterAgain) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& hub = addBox(fx, "hub", {0, 0, 0}, {.rigidbody = false});
  hub.addComponent<Recorder>(&log);
  std::vector<GameObject*> spokes;
  for (int i = 0; i < 4; ++i)
    spokes.push_back(&addBox(fx, "spoke" + std::to_string(i), {0.2f * float(i), 0.6f, 0}));
  fx.frame(kStepFrame);
  ASSERT_EQ(log.size(), 4u);

  for (GameObject* s : spokes) s->setActive(false);
  spokes[1]->setActive(true);
  spokes[3]->setActive(true);
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"hub", "enter", "spoke1"}, {"hub", "enter", "spoke3"}}));
  EXPECT_EQ(names(fx.engine.system<Physics>().overlapBox({0.3f, 0.6f, 0}, Vec3(0.5f, 0.1f, 0.1f),
                                                         kIdentityRotation)),
            (std::vector<std::string>{"spoke1", "spoke3"}));
}

// A removed collider's slot, and the record the world kept of it, go to the next collider attached:
// a sphere that simulated its body, a grouped box scaled and turned (both just changed), and a mesh
// floor leave, and plain trigger boxes take their slots in the same frame. Each newcomer is found,
// paired and grouped as itself, never as the collider before it.
TEST(PhysicsLifecycle, ACollidersSlotTakenByANewOneKeepsNothingOfTheOldOne) {
  SceneFixture fx;
  std::vector<Event> log;
  Physics& physics = fx.engine.system<Physics>();
  auto& ball = fx.object("ball");
  ball.addComponent<Rigidbody>(Rigidbody::Settings{.useGravity = false});
  ball.addComponent<SphereCollider>(SphereCollider::Settings{.radius = 1.0f, .isTrigger = true});
  auto& grouped = addBox(fx, "grouped", {5, 0, 0}, {.rigidbody = false});
  grouped.transform().setLocalScale(Vec3(3.0f));
  grouped.transform().setRotation(eulerDegrees({0, 45, 0}));
  grouped.getComponent<BoxCollider>()->setCollisionGroup(7);
  auto& partner = addBox(fx, "partner", {5, 0, 2.2f});
  partner.getComponent<BoxCollider>()->setCollisionGroup(7);
  partner.addComponent<Recorder>(&log);
  auto& floor = addMeshFloor(fx, 10.0f);
  floor.transform().setPosition({0, -0.5f, 0});
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty()) << "boxes of one group never meet";

  // Changed and gone before the world looked at the change.
  ball.getComponent<SphereCollider>()->setRadius(1.5f);
  grouped.getComponent<BoxCollider>()->setSize(Vec3(2.0f));
  fx.engine.destroyImmediate(ball);
  fx.engine.destroyImmediate(grouped);
  fx.engine.destroyImmediate(floor);
  auto& late = addBox(fx, "late", {5, 0, 2.6f}, {.rigidbody = false, .size = Vec3(0.5f)});
  auto& here = addBox(fx, "here", {0, 0, 0}, {.rigidbody = false, .size = Vec3(0.5f)});
  auto& near = addBox(fx, "near", {0.4f, 0, 0}, {.size = Vec3(0.5f)});
  here.addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"partner", "enter", "late"}, {"here", "enter", "near"}}));

  // Where the old shapes reached and the new ones do not.
  EXPECT_TRUE(physics.overlapBox({0, 0, 0.8f}, Vec3(0.1f), kIdentityRotation).empty());
  EXPECT_TRUE(physics.overlapBox({5, 0, 1.5f}, Vec3(0.1f), kIdentityRotation).empty());
  EXPECT_TRUE(physics.overlapBox({3, -0.5f, 3}, Vec3(0.1f), kIdentityRotation).empty());
  EXPECT_EQ(names(physics.overlapBox({0.2f, 0, 0}, Vec3(0.1f), kIdentityRotation)),
            (std::vector<std::string>{"here", "near"}));

  // The newcomer that sits still stays where it was put, with no body of the old one to move it.
  late.transform().setPosition({5, 0, 2.7f});
  near.transform().setPosition({0.45f, 0, 0});
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(log, (std::vector<Event>{{"partner", "stay", "late"}, {"here", "stay", "near"}}));
  EXPECT_EQ(near.transform().position().x, 0.45f);
}
