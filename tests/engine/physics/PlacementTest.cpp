#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PhysicsScene.h"

using namespace physics_test;
using testing_support::SceneFixture;

namespace {

// A long member of a team, 3 x 0.5 x 0.5 along the root's x axis, crept along x for a few steps
// (each only moving its world matrix's translation), then changed once more before the next step.
// Two still boxes wait beside the path: "east" ahead (x 3 to 4), "north" to the side (z 1.3 to 2.3).
struct Change {
  const char* name;
  std::function<void(Transform& root, BoxCollider& member)> apply;
  // Whom the member meets at that step, and what a small query box at (0.5, 0, 1.4) finds.
  std::vector<std::string> meets;
  std::vector<std::string> queried;
};

void PrintTo(const Change& c, std::ostream* os) {
  *os << c.name;
}

class PhysicsKeptBoxes : public ::testing::TestWithParam<Change> {};

}  // namespace

TEST_P(PhysicsKeptBoxes, AMoveAfterCreepingMeetsWhatAFreshPlaceWould) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& root = fx.object("team");
  auto& member = addBox(fx, "member", {0, 0, 0}, {.size = {3, 0.5f, 0.5f}}, &root.transform());
  member.addComponent<Recorder>(&log);
  addBox(fx, "east", {3.5f, 0, 0}, {.rigidbody = false});
  addBox(fx, "north", {0.5f, 0, 1.8f}, {.rigidbody = false});
  Physics& physics = fx.engine.system<Physics>();
  for (int i = 1; i <= 5; ++i) {
    root.transform().setPosition({0.1f * float(i), 0, 0});
    fx.frame(kStepFrame);
  }
  ASSERT_TRUE(log.empty());

  GetParam().apply(root.transform(), *member.getComponent<BoxCollider>());
  fx.frame(kStepFrame);
  std::vector<std::string> met;
  for (const Event& e : log)
    if (e.receiver == "member") met.push_back(e.other);
  EXPECT_EQ(met, GetParam().meets);
  EXPECT_EQ(names(physics.overlapBox({0.5f, 0, 1.4f}, Vec3(0.05f), kIdentityRotation)), GetParam().queried);
}

INSTANTIATE_TEST_SUITE_P(Changes, PhysicsKeptBoxes,
                         ::testing::Values(
                             // Still only creeping: the member reaches 0.1 into east.
                             Change{"MovedOn",
                                    [](Transform& root, BoxCollider&) {
                                      root.setPosition({1.6f, 0, 0});
                                    },
                                    {"east"},
                                    {"north"}},
                             Change{"StoodStill", [](Transform&, BoxCollider&) {}, {}, {"north"}},
                             // A quarter turn in place swings it across z, from -1.5 to 1.5.
                             Change{"Turned",
                                    [](Transform& root, BoxCollider&) {
                                      root.setRotation(eulerDegrees({0, 90, 0}));
                                    },
                                    {"north"},
                                    {"member", "north"}},
                             Change{"TurnedAndMoved",
                                    [](Transform& root, BoxCollider&) {
                                      root.setPosition({0.6f, 0, 0});
                                      root.setRotation(eulerDegrees({0, 90, 0}));
                                    },
                                    {"north"},
                                    {"member", "north"}},
                             // Twice as long along x: from -2.5 to 3.5.
                             Change{"RootScaled",
                                    [](Transform& root, BoxCollider&) {
                                      root.setLocalScale({2, 1, 1});
                                    },
                                    {"east"},
                                    {"north"}},
                             Change{"Resized",
                                    [](Transform&, BoxCollider& member) {
                                      member.setSize({0.5f, 0.5f, 4});
                                    },
                                    {"north"},
                                    {"member", "north"}},
                             Change{"ResizedAndMoved",
                                    [](Transform& root, BoxCollider& member) {
                                      root.setPosition({0.6f, 0, 0});
                                      member.setSize({0.5f, 0.5f, 4});
                                    },
                                    {"north"},
                                    {"member", "north"}},
                             // Its centre 2 along x: from 1 to 4.
                             Change{"Recentred",
                                    [](Transform&, BoxCollider& member) {
                                      member.setCenter({2, 0, 0});
                                    },
                                    {"east"},
                                    {"north"}}),
                         [](const auto& info) { return std::string(info.param.name); });
