#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Random.h"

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

// Every pair a step told, begun or going on, sorted.
std::vector<std::string> meetingPairs(std::vector<Event>& log) {
  std::vector<std::string> out = pairsOf(log, "enter"), stayed = pairsOf(log, "stay");
  out.insert(out.end(), stayed.begin(), stayed.end());
  std::sort(out.begin(), out.end());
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

// Four cubes of one team share a cell of the grid, which then makes no pairs of its own. Outsiders
// come into it and go: one without a group, one of another team; while either is there the cell is
// looked at again, and a team cube leaving its group pairs with its teammate.
TEST(PhysicsBroadphase, ATeamsCellIsLookedAtWhileAnyoneElseIsInIt) {
  SceneFixture fx;
  std::vector<Event> log;
  const Vec3 team[] = {{0.25f, 0, 0.25f}, {0.75f, 0, 0.25f}, {0.25f, 0, 0.75f}, {0.75f, 0, 0.5f}};
  std::vector<GameObject*> members;
  for (int i = 0; i < 4; ++i) {
    members.push_back(&addBox(fx, "t" + std::to_string(i), team[i], {.size = Vec3(0.3f)}));
    members.back()->getComponent<BoxCollider>()->setCollisionGroup(7);
    members.back()->addComponent<Recorder>(&log);
  }
  auto& x = addBox(fx, "x", {20, 0, 20}, {.size = Vec3(0.2f)});
  x.addComponent<Recorder>(&log);
  auto& y = addBox(fx, "y", {-20, 0, 20}, {.size = Vec3(0.2f)});
  y.getComponent<BoxCollider>()->setCollisionGroup(3);
  y.addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());

  struct Move {
    GameObject* who;
    Vec3 to;
    std::vector<std::string> entered, stayed;
  };
  const Move moves[] = {
      {&x, {0.25f, 0, 0.45f}, {"t0-x"}, {}},
      {&y, {0.75f, 0, 0.2f}, {"t1-y"}, {"t0-x"}},
      {&y, {-20, 0, 20}, {}, {"t0-x"}},
      // The one left meets a teammate it did not meet before, in the same cell.
      {&x, {0.25f, 0, 0.55f}, {"t2-x"}, {}},
      {&x, {20, 0, 20}, {}, {}},
      {&y, {0.25f, 0, 0.6f}, {"t2-y"}, {}},
  };
  for (std::size_t i = 0; i < std::size(moves); ++i) {
    SCOPED_TRACE(i);
    moves[i].who->transform().setPosition(moves[i].to);
    log.clear();
    fx.frame(kStepFrame);
    EXPECT_EQ(pairsOf(log, "enter"), moves[i].entered);
    EXPECT_EQ(pairsOf(log, "stay"), moves[i].stayed);
  }

  members[3]->getComponent<BoxCollider>()->setCollisionGroup(0);
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(pairsOf(log, "enter"), (std::vector<std::string>{"t1-t3"}));
  EXPECT_EQ(pairsOf(log, "stay"), (std::vector<std::string>{"t2-y"}));
}

// Nineteen boxes hover in a row over a still floor; some come down onto it in one step, by their
// places in the broadphase's lists from the first to the last. Only they meet the floor.
TEST(PhysicsBroadphase, AStillFloorMeetsExactlyTheBoxesThatCameDown) {
  SceneFixture fx;
  std::vector<Event> log;
  addBox(fx, "floor", {0, -0.5f, 0}, {.rigidbody = false, .size = {60, 1, 60}}).addComponent<Recorder>(&log);
  std::vector<GameObject*> boxes;
  for (int i = 1; i <= 19; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "b%02d", i);
    boxes.push_back(&addBox(fx, name, {1.5f * float(i) - 15, 3, 4}, {.size = Vec3(0.5f)}));
    boxes.back()->addComponent<Recorder>(&log);
  }
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());
  for (int i : {1, 7, 8, 9, 16, 17, 19}) {
    Vec3 p = boxes[std::size_t(i - 1)]->transform().position();
    boxes[std::size_t(i - 1)]->transform().setPosition({p.x, 0.1f, p.z});
  }
  fx.frame(kStepFrame);
  EXPECT_EQ(pairsOf(log, "enter"),
            (std::vector<std::string>{"b01-floor", "b07-floor", "b08-floor", "b09-floor", "b16-floor",
                                      "b17-floor", "b19-floor"}));
}

// A long wall moves in over a field of posts, as the arena's walls do when it shrinks: it comes down
// onto the still floor and sweeps on, meeting the posts in its way and only those, among many
// still boxes further off, and a gate that moves across its way at the same time.
TEST(PhysicsBroadphase, AMovingWallMeetsWhatIsInItsWay) {
  SceneFixture fx;
  std::vector<Event> log;
  addBox(fx, "floor", {0, -0.5f, 0}, {.rigidbody = false, .size = {40, 1, 40}}).addComponent<Recorder>(&log);
  for (int i = 0; i < 40; ++i) addBox(fx, "far", {-15.0f + 0.75f * float(i), 0, -15}, {.rigidbody = false});
  const Vec3 posts[] = {{-4, 0, 2}, {3, 0, 4}, {8, 0, 6}};
  for (int i = 0; i < 3; ++i)
    addBox(fx, "p" + std::to_string(i), posts[i], {.rigidbody = false, .size = Vec3(0.5f)})
        .addComponent<Recorder>(&log);
  auto& wall = addBox(fx, "wall", {0, 3, 0}, {.size = {12, 1, 0.5f}});
  wall.addComponent<Recorder>(&log);
  auto& gate = addBox(fx, "gate", {10, 0.3f, 0}, {.rigidbody = false, .size = {0.5f, 1, 12}});
  gate.addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());

  struct Move {
    Vec3 wall;
    float gateX;
    std::vector<std::string> entered, stayed;
  };
  const Move moves[] = {
      {{0, 3, 0.5f}, 9.5f, {}, {}},
      {{0, 0.3f, 0.5f}, 9, {"floor-wall"}, {}},
      {{0, 0.3f, 2}, 5, {"p0-wall", "gate-wall"}, {"floor-wall"}},
      {{0, 0.3f, 4}, 4, {"p1-wall"}, {"floor-wall", "gate-wall"}},
      {{0, 0.3f, 6}, 3, {}, {"floor-wall", "gate-wall"}},
      {{0, 3, 6}, 2, {}, {}},
  };
  for (std::size_t i = 0; i < std::size(moves); ++i) {
    SCOPED_TRACE(i);
    wall.transform().setPosition(moves[i].wall);
    gate.transform().setPosition({moves[i].gateX, 0.3f, 0});
    log.clear();
    fx.frame(kStepFrame);
    EXPECT_EQ(pairsOf(log, "enter"), moves[i].entered);
    EXPECT_EQ(pairsOf(log, "stay"), moves[i].stayed);
  }
}

// A long wall moves over a field of four hundred posts, a row at a time and then back over one it
// met before: in each place it meets the forty posts of its row, told in id order, and parts from
// the row before.
TEST(PhysicsBroadphase, AWallOverACrowdedFieldMeetsItsRowInIdOrder) {
  SceneFixture fx;
  std::vector<Event> log;
  auto post = [](int row, int col) {
    char out[8];
    std::snprintf(out, sizeof out, "p%02d%02d", row, col);
    return std::string(out);
  };
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 40; ++col)
      addBox(fx, post(row, col), {float(col) - 19.5f, 0, float(row) + 0.5f},
             {.rigidbody = false, .size = Vec3(0.5f)})
          .addComponent<Recorder>(&log);
  auto& wall = addBox(fx, "wall", {0, 0, -5}, {.size = {40, 1, 0.5f}});
  fx.frame(kStepFrame);
  EXPECT_TRUE(log.empty());
  for (int row : {3, 4, 8, 4}) {
    SCOPED_TRACE(row);
    wall.transform().setPosition({0, 0, float(row) + 0.5f});
    log.clear();
    fx.frame(kStepFrame);
    std::vector<std::string> met;
    for (int col = 0; col < 40; ++col) met.push_back(post(row, col) + "-wall");
    EXPECT_EQ(pairsOf(log, "enter"), met);
    EXPECT_EQ(pairsOf(log, "stay"), std::vector<std::string>{});
  }
}

// A crowd comes down onto the floor at once, as the mobs of a match start do, while older boxes rest
// there: the cache of pairs makes room for the crowd in one go, and the older pairs go on as before
// and end when their boxes part. A stack then brings more pairs than the room made, and the cache
// grows again by itself; pairs from before either growth still end, each once.
TEST(PhysicsBroadphase, PairsKeptThroughACrowdArrivingAtOnce) {
  SceneFixture fx;
  std::vector<Event> log;
  using Names = std::vector<std::string>;
  addBox(fx, "floor", {0, -0.5f, 0}, {.rigidbody = false, .size = {100, 1, 100}})
      .addComponent<Recorder>(&log);
  auto name = [](char kind, int i) {
    char out[8];
    std::snprintf(out, sizeof out, "%c%03d", kind, i);
    return std::string(out);
  };
  std::vector<GameObject*> old, crowd, stack;
  for (int i = 0; i < 6; ++i) {
    old.push_back(&addBox(fx, name('o', i), {i == 1 ? 0.3f : 2.0f * float(i), 0, 20}, {.size = Vec3(0.5f)}));
    old.back()->addComponent<Recorder>(&log);
  }
  fx.frame(kStepFrame);
  Names staying;
  for (int i = 0; i < 6; ++i) staying.push_back("floor-" + name('o', i));
  staying.push_back("o000-o001");
  EXPECT_EQ(pairsOf(log, "enter"), staying);

  for (int i = 0; i < 300; ++i)
    crowd.push_back(
        &addBox(fx, name('n', i), {float(i % 20) - 10, 0, float(i / 20) - 7}, {.size = Vec3(0.5f)}));
  log.clear();
  fx.frame(kStepFrame);
  Names arrived;
  for (int i = 0; i < 300; ++i) arrived.push_back("floor-" + name('n', i));
  EXPECT_EQ(pairsOf(log, "enter"), arrived);
  EXPECT_EQ(pairsOf(log, "stay"), staying);
  // Told by collider ids: the floor's pairs first, the older boxes' before the crowd's.
  staying.insert(staying.end() - 1, arrived.begin(), arrived.end());

  auto part = [&](GameObject& box, const std::string& pair) {
    box.transform().setPosition(box.transform().position() + Vec3(0, 50, 0));
    std::erase(staying, pair);
  };
  part(*old[2], "floor-o002");
  part(*crowd[5], "floor-n005");
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(pairsOf(log, "enter"), Names{});
  EXPECT_EQ(pairsOf(log, "stay"), staying);

  for (int i = 0; i < 20; ++i) {
    stack.push_back(&addBox(fx, name('s', i), {30, 0, 30}, {.size = Vec3(0.5f)}));
    stack.back()->addComponent<Recorder>(&log);
  }
  log.clear();
  fx.frame(kStepFrame);
  Names stacked;
  for (int i = 0; i < 20; ++i) stacked.push_back("floor-" + name('s', i));
  for (int i = 0; i < 20; ++i)
    for (int j = i + 1; j < 20; ++j) stacked.push_back(name('s', i) + "-" + name('s', j));
  EXPECT_EQ(pairsOf(log, "enter"), stacked);

  part(*old[0], "floor-o000");
  part(*crowd[6], "floor-n006");
  for (GameObject* s : stack) s->setActive(false);
  std::erase(staying, "o000-o001");
  log.clear();
  fx.frame(kStepFrame);
  EXPECT_EQ(pairsOf(log, "enter"), Names{});
  EXPECT_EQ(pairsOf(log, "stay"), staying);
}

// A floor, four walls and a pad come in with a crowd in one step, as a match start brings them, and
// then move, alone or together, over the crowd and while it moves: in every step each of the large
// boxes meets exactly the boxes it overlaps. The positions are on a tenth's grid and the sizes
// keep every pair clear of touching.
TEST(PhysicsBroadphase, LargeBoxesArrivingAndMovingWithACrowdMeetWhatTheyOverlap) {
  SceneFixture fx;
  std::vector<Event> log;
  struct Placed {
    std::string name;
    GameObject* object;
    Vec3 half;
  };
  std::vector<Placed> large, crowd;
  auto place = [&](std::vector<Placed>& into, std::string name, Vec3 at, Vec3 size) {
    GameObject& o = addBox(fx, name, at, {.size = size});
    if (&into == &large) o.addComponent<Recorder>(&log);
    into.push_back({std::move(name), &o, size * 0.5f});
  };
  // Named before the crowd, so each of their pairs is told by them.
  place(large, "Afloor", {0, -0.5f, 0}, {60, 1, 60});
  for (int i = 0; i < 4; ++i)
    place(large, "Awall" + std::to_string(i), {0, 0, -9.05f + 6.0f * float(i)}, {30, 1, 0.45f});
  place(large, "Apad", {4.05f, 0, 2.05f}, {3.5f, 1, 3.5f});
  Random random(31);
  auto spot = [&] {
    return Vec3(0.1f * float(random.range(-120, 121)), 0, 0.1f * float(random.range(-120, 121)));
  };
  for (int i = 0; i < 400; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "m%03d", i);
    place(crowd, name, spot(), Vec3(0.45f));
  }
  auto overlapping = [&] {
    std::vector<std::string> out;
    auto meet = [](const Placed& a, const Placed& b) {
      Vec3 d = glm::abs(a.object->transform().position() - b.object->transform().position());
      return glm::all(glm::lessThan(d, a.half + b.half - Vec3(0.01f)));
    };
    auto pair = [](const std::string& a, const std::string& b) { return a < b ? a + "-" + b : b + "-" + a; };
    for (std::size_t i = 0; i < large.size(); ++i) {
      for (std::size_t j = i + 1; j < large.size(); ++j)
        if (meet(large[i], large[j])) out.push_back(pair(large[i].name, large[j].name));
      for (const Placed& c : crowd)
        if (meet(large[i], c)) out.push_back(pair(large[i].name, c.name));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  auto moveBy = [](Placed& p, Vec3 by) {
    p.object->transform().setPosition(p.object->transform().position() + by);
  };
  struct Step {
    const char* name;
    std::vector<int> largeMoved;  // into large
    bool crowdMoves;
  };
  for (const Step& step : {
           Step{"AllArrive", {}, false},
           Step{"FloorAndAWall", {0, 1}, false},
           Step{"AWallAlone", {2}, false},
           Step{"FloorAndPad", {0, 5}, false},
           Step{"CrowdUnderStillWalls", {}, true},
           Step{"FloorTwoWallsAndTheCrowd", {0, 1, 3}, true},
           Step{"EverythingAtOnce", {0, 1, 2, 3, 4, 5}, true},
       }) {
    SCOPED_TRACE(step.name);
    for (int i : step.largeMoved) moveBy(large[std::size_t(i)], {0.3f, 0, i == 0 ? 0.2f : 1.1f});
    if (step.crowdMoves)
      for (std::size_t i = 0; i < crowd.size(); i += 2) crowd[i].object->transform().setPosition(spot());
    log.clear();
    fx.frame(kStepFrame);
    EXPECT_EQ(meetingPairs(log), overlapping());
  }
}

// Over a floor, a crowd is stirred step after step: in each step some pairs part, others form between
// boxes that were there before, and boxes come in that meet some of them. After every step the world
// holds as many pairs as one built afresh with the boxes where they are now, and tells the same
// overlaps.
TEST(PhysicsBroadphase, PairsPartingAndFormingInOneStepLeaveWhatAFreshWorldWouldHold) {
  struct World {
    SceneFixture fx;
    std::vector<Event> log;
    std::vector<GameObject*> boxes;
    void add(const std::string& name, Vec3 at) {
      boxes.push_back(&addBox(fx, name, at, {.size = Vec3(0.45f)}));
      boxes.back()->addComponent<Recorder>(&log);
    }
    explicit World() { addBox(fx, "floor", {0, -0.5f, 0}, {.rigidbody = false, .size = {40, 1, 40}}); }
    std::vector<std::string> overlaps() {
      log.clear();
      fx.frame(kStepFrame);
      return meetingPairs(log);
    }
    std::size_t pairs() { return fx.engine.system<Physics>().broadphasePairCount(); }
  };
  Random random(47);
  // A tenth's grid and a size clear of it: no two boxes just touch.
  auto spot = [&] {
    return Vec3(0.1f * float(random.range(-60, 61)), 0, 0.1f * float(random.range(-60, 61)));
  };
  auto name = [](int i) {
    char out[8];
    std::snprintf(out, sizeof out, "b%03d", i);
    return std::string(out);
  };
  World stirred;
  std::vector<Vec3> at;
  for (int i = 0; i < 150; ++i) {
    at.push_back(spot());
    stirred.add(name(i), at.back());
  }
  stirred.overlaps();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    for (std::size_t i = std::size_t(round); i < at.size(); i += 3) {
      at[i] = spot();
      stirred.boxes[i]->transform().setPosition(at[i]);
    }
    for (int k = 0; k < 10; ++k) {
      at.push_back(spot());
      stirred.add(name(int(at.size()) - 1), at.back());
    }
    std::vector<std::string> told = stirred.overlaps();
    World fresh;
    for (std::size_t i = 0; i < at.size(); ++i) fresh.add(name(int(i)), at[i]);
    EXPECT_EQ(told, fresh.overlaps());
    EXPECT_EQ(stirred.pairs(), fresh.pairs());
  }
}

// A small box goes from post to post on both sides of the origin, stopping on cell edges, just short
// of them and at minus zero: at every stop the grid has it in the cells it is in now, so it meets that
// post (and no other) and a query there finds the two of them.
TEST(PhysicsBroadphase, ABoxMovedAcrossCellEdgesIsMetWhereItStops) {
  SceneFixture fx;
  std::vector<Event> log;
  struct Stop {
    const char* post;
    Vec3 at;
  };
  const std::vector<Stop> stops = {
      {"p1", {-3.0f, 0, -2.0f}}, {"p2", {-1.5f, 0, -0.999f}}, {"p3", {-0.0f, 0, 1.0f}},
      {"p4", {1.0f, 0, -0.0f}},  {"p5", {2.999f, 0, -2.5f}},  {"p6", {-4.001f, 0, 3.0f}},
      {"p7", {-4.5f, 0, 4.5f}},  // within the last stop's cells along x
  };
  for (const Stop& s : stops)
    addBox(fx, s.post, s.at + Vec3(0.2f, 0, 0.2f), {.rigidbody = false, .size = Vec3(0.3f)});
  auto& mover = addBox(fx, "mover", {10, 0, 10}, {.size = Vec3(0.3f)});
  mover.addComponent<Recorder>(&log);
  fx.frame(kStepFrame);
  Physics& physics = fx.engine.system<Physics>();
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.post);
    log.clear();
    mover.transform().setPosition(s.at);
    fx.frame(kStepFrame);
    EXPECT_EQ(log, (std::vector<Event>{{"mover", "enter", s.post}}));
    EXPECT_TRUE(physics.checkBox(s.at, Vec3(0.01f), kIdentityRotation, Layers::kEverything));
    EXPECT_EQ(names(physics.overlapBox(s.at + Vec3(0.1f, 0, 0.1f), Vec3(0.01f), kIdentityRotation)),
              (std::vector<std::string>{s.post, "mover"}));
  }
}
