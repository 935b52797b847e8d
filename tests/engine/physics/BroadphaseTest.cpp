#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsScene.h"

using namespace physics_test;
using testing_support::SceneFixture;

namespace {

// The pairs a step told, each once, as "lower-higher" by name, in the order they were told.
std::vector<std::string> pairsOf(std::vector<Event>& log, const char* kind) {
  std::vector<std::string> out;
  for (const Event& e : log)
    if (e.kind == kind && e.receiver < e.other) out.push_back(e.receiver + "-" + e.other);
  return out;
}

}  // namespace

// A column of twelve small boxes stacked in one cell of the grid, each overlapping the next: more
// than its bucket holds in place. Boxes leave it and come back while one of them moves, in the
// same steps, through queries that bring the world up to date in between.
TEST(PhysicsBroadphase, CrowdedCellKeepsItsPairsAsItEmptiesAndFillsAgain) {
  SceneFixture fx;
  std::vector<Event> log;
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 12; ++i) {
    std::string name = std::string("b") + char('a' + i);
    boxes.push_back(&addBox(fx, name, {0.5f, 0.25f * float(i), 0.5f}, {.size = Vec3(0.3f)}));
    boxes.back()->addComponent<Recorder>(&log);
  }
  Physics& physics = fx.engine.system<Physics>();
  fx.frame(kStepFrame);
  EXPECT_EQ(pairsOf(log, "enter"),
            (std::vector<std::string>{"ba-bb", "bb-bc", "bc-bd", "bd-be", "be-bf", "bf-bg", "bg-bh", "bh-bi",
                                      "bi-bj", "bj-bk", "bk-bl"}));

  // The top box moves away and the world sees it; then five from the middle leave, which hands
  // their places in the broadphase to the last ones made, the moved one among them.
  boxes[11]->transform().setPosition({20.5f, 0, 20.5f});
  EXPECT_EQ(names(physics.overlapBox({20.5f, 0, 20.5f}, Vec3(0.1f), kIdentityRotation)),
            (std::vector<std::string>{"bl"}));
  for (int i = 3; i < 8; ++i) boxes[std::size_t(i)]->setActive(false);
  EXPECT_EQ(names(physics.overlapBox({0.5f, 1.0f, 0.5f}, {0.1f, 1.1f, 0.1f}, kIdentityRotation)),
            (std::vector<std::string>{"ba", "bb", "bc", "bi"}));
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(pairsOf(log, "enter"), std::vector<std::string>{});
  EXPECT_EQ(pairsOf(log, "stay"), (std::vector<std::string>{"ba-bb", "bb-bc", "bi-bj", "bj-bk"}));

  // Back beside its neighbour: a new pair, though its box has changed hands since it last moved.
  boxes[11]->transform().setPosition({0.5f, 2.75f, 0.5f});
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(pairsOf(log, "enter"), (std::vector<std::string>{"bk-bl"}));

  // The five come back, filling the bucket past what it holds in place again.
  for (int i = 3; i < 8; ++i) boxes[std::size_t(i)]->setActive(true);
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(pairsOf(log, "enter"),
            (std::vector<std::string>{"bc-bd", "bd-be", "be-bf", "bf-bg", "bg-bh", "bh-bi"}));
  EXPECT_EQ(pairsOf(log, "stay"), (std::vector<std::string>{"ba-bb", "bb-bc", "bi-bj", "bj-bk", "bk-bl"}));
}

// Boxes that stand still keep their pairs step after step without being looked at again; one that
// moves meets them and parts from them, the large floor too, past a row of still posts made
// between them; a still one that is destroyed parts at once.
TEST(PhysicsBroadphase, StillBoxesKeepTheirPairsWhileOthersMoveAmongThem) {
  SceneFixture fx;
  std::vector<Event> log;
  auto& floor = addBox(fx, "floor", {0, -0.5f, 0}, {.rigidbody = false, .size = {40, 1, 40}});
  floor.addComponent<Recorder>(&log);
  auto& a = addBox(fx, "a", {2, 0, 2});
  a.addComponent<Recorder>(&log);
  addBox(fx, "b", {2.6f, 0, 2}, {.rigidbody = false}).addComponent<Recorder>(&log);
  auto& c = addBox(fx, "c", {8, 0, 8}, {.rigidbody = false});
  c.addComponent<Recorder>(&log);
  for (int i = 0; i < 16; ++i) addBox(fx, "post", {-15.0f + 1.5f * float(i), 0, -15}, {.rigidbody = false});
  auto& mover = addBox(fx, "mover", {-5, 0, -5});
  mover.addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  // Told by collider ids: floor, a, b, c, mover.
  EXPECT_EQ(pairsOf(log, "enter"), (std::vector<std::string>{"a-floor", "floor-mover", "a-b"}));

  const std::vector<Vec3> path = {{-2, 0, 2},      {2.3f, 0, 2.9f}, {2.4f, 0, 2.9f}, {5, 0, 8},
                                  {7.4f, 0, 8.6f}, {30, 0, 8.6f},   {7.4f, 0, 8.6f}};
  const std::vector<std::vector<std::string>> entered = {{}, {"a-mover", "b-mover"},    {}, {}, {"c-mover"},
                                                         {}, {"floor-mover", "c-mover"}};
  const std::vector<std::vector<std::string>> stayed = {
      {"a-floor", "floor-mover", "a-b"},
      {"a-floor", "floor-mover", "a-b"},
      {"a-floor", "floor-mover", "a-b", "a-mover", "b-mover"},
      {"a-floor", "floor-mover", "a-b"},
      {"a-floor", "floor-mover", "a-b"},
      {"a-floor", "a-b"},
      {"a-floor", "a-b"}};
  for (std::size_t i = 0; i < path.size(); ++i) {
    SCOPED_TRACE(i);
    mover.transform().setPosition(path[i]);
    log.clear();
    fx.frame(kStepFrame);
    EXPECT_EQ(pairsOf(log, "enter"), entered[i]);
    EXPECT_EQ(pairsOf(log, "stay"), stayed[i]);
  }

  fx.engine.destroy(a);
  fx.frame(kStepFrame);
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(pairsOf(log, "stay"), (std::vector<std::string>{"floor-mover", "c-mover"}));
}

// A box whose body is its own, moving every step: turning the body off ends its pair with a bare
// trigger (which needs a body on one side), turning it on starts it again.
TEST(PhysicsBroadphase, OwnBodySwitchedOffAndOnWhileMoving) {
  SceneFixture fx;
  std::vector<Event> log;
  addBox(fx, "zone", {0, 0, 0}, {.rigidbody = false, .size = {4, 1, 4}});
  auto& walker = addBox(fx, "walker", {-1, 0, 0});
  walker.addComponent<Recorder>(&log);
  auto* body = walker.getComponent<Rigidbody>();
  std::vector<std::string> told;
  for (int i = 0; i < 6; ++i) {
    if (i == 2) body->setEnabled(false);
    if (i == 4) body->setEnabled(true);
    walker.transform().setPosition({-1.0f + 0.1f * float(i), 0, 0});
    log.clear();
    fx.frame(kStepFrame);
    told.push_back(log.empty() ? "-" : log.front().kind);
  }
  EXPECT_EQ(told, (std::vector<std::string>{"enter", "stay", "-", "-", "enter", "stay"}));
}

// A trigger box that moves is met by Bullet's own narrowphase only against a mesh: there it must be
// where it moved to, though moves elsewhere leave Bullet's copy of its pose alone.
TEST(PhysicsBroadphase, MovedTriggerBoxMeetsAMeshWhereItIsNow) {
  SceneFixture fx;
  std::vector<Event> log;
  addMeshFloor(fx, 20.0f);
  auto& box = addBox(fx, "box", {0, 3, 0});
  box.addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  ASSERT_TRUE(log.empty());

  struct Move {
    Vec3 to;
    const char* told;
  };
  const Move moves[] = {{{0, 0.2f, 0}, "enter"}, {{1, 0.2f, 0.5f}, "stay"}, {{1, 3, 0.5f}, "-"},
                        {{30, 0.2f, 0}, "-"},    {{5, 0.2f, -4}, "enter"},  {{5, 0.2f, -4}, "stay"}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.to.x);
    box.transform().setPosition(m.to);
    log.clear();
    fx.frame(kStepFrame);
    EXPECT_EQ(log.empty() ? "-" : log.front().kind, m.told);
  }
}
