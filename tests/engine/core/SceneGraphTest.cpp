#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/timing/Streams.h"
#include "engine/timing/Tween.h"
#include "engine/timing/TweenHandle.h"
#include "support/SceneFixture.h"

using namespace engine;
using testing_support::SceneFixture;

namespace {

struct Probe : Component {
  explicit Probe(std::vector<std::string>* log, std::string tag = "", Callbacks callbacks = Callbacks::Frame)
      : Component(callbacks), log(log), tag(std::move(tag)) {}
  void awake() override { log->push_back(tag + "awake"); }
  void onEnable() override { log->push_back(tag + "enable"); }
  void start() override { log->push_back(tag + "start"); }
  void update() override { log->push_back(tag + "update"); }
  void lateUpdate() override { log->push_back(tag + "late"); }
  void onDisable() override { log->push_back(tag + "disable"); }
  void onDestroy() override { log->push_back(tag + "destroy"); }
  std::vector<std::string>* log;
  std::string tag;
};

// Points at another object of the same template copy.
struct Link : Component {
  Ref<GameObject> target;
  int counter = 0;
};

void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(SceneGraph, DeferredDestructionKeepsObjectUntilEndOfFrameThenClearsEveryRefInSubtree) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still reports into it
  SceneFixture fx;
  auto& root = fx.object("root");
  auto& child = fx.object("child", &root.transform());
  auto& grandchild = fx.object("grandchild", &child.transform());
  auto& probe = grandchild.addComponent<Probe>(&log);
  Ref<GameObject> rootRef(root), childRef(child), grandRef(grandchild);
  Ref<Probe> probeRef(probe);
  Ref<Transform> tRef(child.transform());

  fx.engine.destroy(root);
  EXPECT_TRUE(rootRef);
  EXPECT_TRUE(grandRef);
  EXPECT_TRUE(root.destroyRequested());
  EXPECT_EQ(fx.engine.roots().size(), 1u);

  fx.frame();
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(grandRef);
  EXPECT_FALSE(probeRef);
  EXPECT_FALSE(tRef);
  EXPECT_TRUE(rootRef == nullptr);
  EXPECT_TRUE(fx.engine.roots().empty());
  // The destroyed component was told, once.
  EXPECT_EQ(std::count(log.begin(), log.end(), "destroy"), 1);
}

TEST(SceneGraph, DestroyedObjectStillGetsCallbacksUntilEndOfFrame) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still reports into it
  SceneFixture fx;
  auto& a = fx.object("a");
  a.addComponent<Probe>(&log, "a.");
  fx.frame();
  log.clear();
  fx.engine.destroy(a);
  fx.frame();  // still updated in the frame it was destroyed in
  EXPECT_EQ(log, (std::vector<std::string>{"a.update", "a.late", "a.disable", "a.destroy"}));
}

// Queues another object's destruction when it goes itself.
struct TakesAlong : Component {
  TakesAlong() : Component(Callbacks::None) {}
  void onDestroy() override {
    if (other) engine().destroy(*other);
  }
  Ref<GameObject> other;
};

// Names its object in a list as it is freed.
struct FreedProbe : Component {
  explicit FreedProbe(std::vector<std::string>* freed) : Component(Callbacks::None), freed(freed) {}
  ~FreedProbe() override { freed->push_back(gameObject().name()); }
  std::vector<std::string>* freed;
};

// Many objects destroyed in one frame (mobs off the arena, a whole team) go as if one at a time in the
// order asked: each told once, a child queued with its parent told with whichever came first, what
// their callbacks queue going in the same frame, each tree freed in that order (children before their
// parent), the survivors keeping their places.
TEST(SceneGraph, ObjectsDestroyedInOneFrameGoOnceEachInOrderAndTheRestKeepTheirPlaces) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    Names destroyed;
    Names told;   // whose onDestroy ran, in order
    Names freed;  // in order
    Names left;   // p's children, then q's
  };
  const Case cases[] = {
      {"siblings out of order",
       {"c", "a", "e"},
       {"c", "a", "a1", "e", "d"},
       {"c", "a1", "a", "e", "d"},
       {"b", "f"}},
      {"a child, then its parent", {"a1", "a"}, {"a1", "a"}, {"a1", "a"}, {"b", "c", "d", "e", "f"}},
      {"a parent, then its child", {"a", "a1"}, {"a", "a1"}, {"a1", "a"}, {"b", "c", "d", "e", "f"}},
      {"two parents", {"f", "b", "d"}, {"f", "b", "d"}, {"f", "b", "d"}, {"a", "c", "e"}},
      {"two parents, interleaved", {"b", "f", "d"}, {"b", "f", "d"}, {"b", "f", "d"}, {"a", "c", "e"}},
      {"one that takes a sibling along",
       {"e", "q"},
       {"e", "q", "f", "d"},
       {"e", "f", "q", "d"},
       {"a", "b", "c"}},
      {"everything below p",
       {"a", "b", "c", "d", "e"},
       {"a", "a1", "b", "c", "d", "e"},
       {"a1", "a", "b", "c", "d", "e"},
       {"f"}},
      {"everything below p, backwards",
       {"e", "d", "c", "b", "a"},
       {"e", "d", "c", "b", "a", "a1"},
       {"e", "d", "c", "b", "a1", "a"},
       {"f"}},
      {"the first two, the rest moving down",
       {"b", "a"},
       {"b", "a", "a1"},
       {"b", "a1", "a"},
       {"c", "d", "e", "f"}},
      {"a grandchild, then the root",
       {"a1", "p"},
       {"a1", "p", "a", "b", "c", "d", "e"},
       {"a1", "a", "b", "c", "d", "e", "p"},
       {"f"}},
      {"the root, then a grandchild",
       {"p", "a1"},
       {"p", "a", "a1", "b", "c", "d", "e"},
       {"a1", "a", "b", "c", "d", "e", "p"},
       {"f"}},
      {"a child and a sibling, then the parent",
       {"a1", "b", "a"},
       {"a1", "b", "a"},
       {"a1", "b", "a"},
       {"c", "d", "e", "f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Names told, freed;  // outlive the engine, whose teardown still reports into them
    SceneFixture fx;
    std::map<std::string, GameObject*> named;
    auto add = [&](const char* name, GameObject* parent) {
      GameObject& o = fx.object(name, parent ? &parent->transform() : nullptr);
      o.addComponent<Probe>(&told, name, Component::Callbacks::None);
      o.addComponent<FreedProbe>(&freed);
      named[name] = &o;
      return &o;
    };
    Ref<GameObject> p(*add("p", nullptr));
    Ref<GameObject> q(*add("q", nullptr));
    for (const char* n : {"a", "b", "c", "d", "e"}) add(n, p.get());
    add("a1", named["a"]);
    add("f", q.get());
    named["e"]->addComponent<TakesAlong>().other = Ref<GameObject>(*named["d"]);
    std::uint64_t pStamp = p->hierarchyStamp();
    fx.frame();
    told.clear();

    for (const std::string& n : c.destroyed) fx.engine.destroy(*named[n]);
    fx.frame();
    Names onlyDestroys;
    for (const std::string& line : told)
      if (line.ends_with("destroy")) onlyDestroys.push_back(line.substr(0, line.size() - 7));
    EXPECT_EQ(onlyDestroys, c.told);
    EXPECT_EQ(freed, c.freed);
    Names left;
    for (GameObject* parent : {p.get(), q.get()})
      for (int i = 0; parent && i < parent->transform().childCount(); ++i)
        left.push_back(parent->transform().getChild(i).gameObject().name());
    EXPECT_EQ(left, c.left);
    if (p) {
      EXPECT_NE(p->hierarchyStamp(), pStamp);
      // A newcomer comes after those left, in both of p's lists.
      add("n", p.get());
      int last = p->transform().childCount() - 1;
      EXPECT_EQ(p->transform().getChild(last).gameObject().name(), "n");
    }
  }
}

// A crowded parent (the mobs' parent holds thousands) losing some of its children in one frame: the
// rest keep their order in both of its lists, whichever of them go, and the ones gone are gone.
TEST(SceneGraph, ACrowdedParentLosingSomeChildrenKeepsTheRestInOrder) {
  constexpr int kChildren = 300;
  std::mt19937 random(11);
  auto some = [&](int count) {
    std::vector<int> all(kChildren);
    for (int i = 0; i < kChildren; ++i) all[std::size_t(i)] = i;
    std::shuffle(all.begin(), all.end(), random);
    all.resize(std::size_t(count));
    return all;
  };
  auto range = [](int from, int to, int step) {
    std::vector<int> out;
    for (int i = from; i < to; i += step) out.push_back(i);
    return out;
  };
  struct Case {
    const char* what;
    std::vector<int> leaving;  // in the order asked
  };
  const Case cases[] = {
      {"one in the middle", {150}},
      {"the first", {0}},
      {"the last", {kChildren - 1}},
      {"the first and the last", {kChildren - 1, 0}},
      {"a few anywhere", some(25)},
      {"half anywhere", some(150)},
      {"every other one", range(0, kChildren, 2)},
      {"a run in the middle", range(100, 200, 1)},
      {"all but the first", range(1, kChildren, 1)},
      {"all but the last", range(0, kChildren - 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture fx;
    GameObject& parent = fx.object("parent");
    std::vector<Ref<GameObject>> children;
    for (int i = 0; i < kChildren; ++i) {
      GameObject& child = fx.object(std::to_string(i), &parent.transform());
      fx.object("face", &child.transform());
      children.emplace_back(child);
    }
    fx.frame();
    std::vector<bool> goes(kChildren, false);
    for (int i : c.leaving) {
      goes[std::size_t(i)] = true;
      fx.engine.destroy(*children[std::size_t(i)]);
    }
    fx.frame();
    std::vector<std::string> expected, left;
    for (int i = 0; i < kChildren; ++i) {
      EXPECT_EQ(!children[std::size_t(i)], goes[std::size_t(i)]) << i;
      if (goes[std::size_t(i)]) continue;
      // Its place in the list that owns it.
      EXPECT_EQ(children[std::size_t(i)]->transform().siblingIndex(), int(expected.size())) << i;
      expected.push_back(std::to_string(i));
    }
    for (int i = 0; i < parent.transform().childCount(); ++i)
      left.push_back(parent.transform().getChild(i).gameObject().name());
    EXPECT_EQ(left, expected);
  }
}

TEST(SceneGraph, DelayedAndImmediateDestruction) {
  SceneFixture fx;
  Ref<GameObject> later(fx.object("later"));
  Ref<GameObject> now(fx.object("now"));
  fx.engine.destroy(*later, 0.5f);
  fx.engine.destroyImmediate(*now);
  EXPECT_FALSE(now);
  fx.step(0.45);
  EXPECT_TRUE(later);
  fx.step(0.1);
  EXPECT_FALSE(later);
}

TEST(SceneGraph, DelayedDestructionFollowsTimeScale) {
  SceneFixture fx;
  Ref<GameObject> obj(fx.object("o"));
  fx.engine.time().setTimeScale(0.5f);
  fx.engine.destroy(*obj, 1.0f);
  fx.step(1.5);
  EXPECT_TRUE(obj);
  fx.step(0.6);
  EXPECT_FALSE(obj);
}

TEST(SceneGraph, ReparentingKeepsWorldPositionRotationAndScale) {
  SceneFixture fx;
  auto& a = fx.object("a");
  a.transform().setLocalPosition({10, 0, 0});
  a.transform().setLocalRotation(eulerDegrees({0, 90, 0}));
  a.transform().setLocalScale({2, 2, 2});
  auto& b = fx.object("b");
  b.transform().setPosition({3, 1, -4});
  b.transform().setRotation(eulerDegrees({0, 45, 0}));

  b.transform().setParent(&a.transform(), true);
  expectNear(b.transform().position(), {3, 1, -4});
  expectNear(b.transform().lossyScale(), {1, 1, 1});
  Vec3 fwd = b.transform().forward();
  Vec3 expected = eulerDegrees({0, 45, 0}) * Vec3(0, 0, 1);
  expectNear(fwd, expected);

  // Moving the parent carries the child.
  a.transform().translate({0, 0, 5}, Space::World);
  expectNear(b.transform().position(), {3, 1, 1});

  // Without keeping, the local values stay and the world position changes.
  auto& c = fx.object("c");
  c.transform().setLocalPosition({1, 0, 0});
  c.transform().setParent(&a.transform(), false);
  expectNear(c.transform().localPosition(), {1, 0, 0});
  expectNear(c.transform().position(), a.transform().transformPoint({1, 0, 0}));

  // Back to the root.
  b.transform().setParent(nullptr);
  EXPECT_EQ(b.transform().parent(), nullptr);
  expectNear(b.transform().position(), {3, 1, 1});
}

// Copies placed by world position under one parent, with the parent moved, turned, scaled, put back
// where it was and moved under a moving grandparent between them: each copy lands where it was asked
// to, with the local position that parent asks for at that moment, and unturned in the world.
TEST(SceneGraph, WorldPlacementUnderAParentFollowsEveryChangeOfIt) {
  SceneFixture fx;
  Template marker{"Marker", [](GameObject&) {}};
  auto& grand = fx.object("grand");
  auto& parent = fx.object("parent", &grand.transform());
  struct Case {
    const char* name;
    std::function<void()> change;
    Vec3 local;  // of a copy placed at world (1, 2, 3)
  };
  const Case cases[] = {
      {"AtTheOrigin", [] {}, {1, 2, 3}},
      {"Moved",
       [&] {
         parent.transform().setLocalPosition({10, 0, 0});
       },
       {-9, 2, 3}},
      {"SameAgain", [] {}, {-9, 2, 3}},
      {"Turned",
       [&] {
         parent.transform().setLocalRotation(eulerDegrees({0, 90, 0}));
       },
       {-3, 2, -9}},
      {"Scaled", [&] { parent.transform().setLocalScale(Vec3(2.0f)); }, {-1.5f, 1, -4.5f}},
      {"BackToWhereItWas",
       [&] {
         parent.transform().setLocalPosition({0, 0, 0});
         parent.transform().setLocalRotation(kIdentityRotation);
         parent.transform().setLocalScale(Vec3(1.0f));
       },
       {1, 2, 3}},
      {"GrandparentMoved",
       [&] {
         grand.transform().setLocalPosition({0, 0, -5});
       },
       {1, 2, 8}},
      {"GrandparentMovedTwiceUnseen",
       [&] {
         grand.transform().setLocalPosition({0, 1, 0});
         grand.transform().setLocalPosition({0, 3, 0});
       },
       {1, -1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    GameObject& copy = fx.engine.instantiate(marker, {1, 2, 3}, kIdentityRotation, &parent.transform());
    expectNear(copy.transform().localPosition(), c.local);
    expectNear(copy.transform().position(), {1, 2, 3});
    EXPECT_NEAR(std::abs(glm::dot(copy.transform().rotation(), kIdentityRotation)), 1.0f, 1e-5f);
  }
  grand.transform().setLocalRotation(eulerDegrees({0, 30, 0}));
  GameObject& copy = fx.engine.instantiate(marker, {1, 2, 3}, kIdentityRotation, &parent.transform());
  EXPECT_NEAR(std::abs(glm::dot(copy.transform().rotation(), kIdentityRotation)), 1.0f, 1e-5f)
      << "under a turned grandparent";
}

// Copies placed in their parent's space keep the very local placement asked for, stand in the world
// where the parent carries it, and their trigger is found there (not where the bare numbers point)
// as soon as the copy returns. Under an unturned parent at the origin that is the world placement,
// bit for bit.
TEST(SceneGraph, LocalPlacementKeepsItsNumbersAndEnablesWhereTheParentCarriesIt) {
  SceneFixture fx;
  Template cube{
      "Cube", [](GameObject& root) {
        root.addComponent<Rigidbody>(Rigidbody::Settings{
            .useGravity = false, .isKinematic = false, .constraints = Constraints::FreezeAll});
        root.addComponent<BoxCollider>(BoxCollider::Settings{.size = Vec3(0.5f), .isTrigger = true});
      }};
  struct Case {
    const char* name;
    Vec3 parentAt;
    Vec3 parentTurn;  // degrees
    Vec3 local;
    Vec3 localTurn;
    Vec3 world;
  };
  const Case cases[] = {
      {"AtTheOrigin", {0, 0, 0}, {0, 0, 0}, {3.25f, 0, -7.5f}, {0, 0, 0}, {3.25f, 0, -7.5f}},
      {"Moved", {10, 0, 20}, {0, 0, 0}, {1, 0, 2}, {0, 0, 0}, {11, 0, 22}},
      {"MovedAndTurned", {10, 0, 20}, {0, 90, 0}, {1, 0, 2}, {0, 45, 0}, {12, 0, 19}},
  };
  Physics& physics = fx.engine.system<Physics>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& parent = fx.object(c.name);
    parent.transform().setLocalPositionAndRotation(c.parentAt, eulerDegrees(c.parentTurn));
    Quat turn = eulerDegrees(c.localTurn);
    GameObject& copy = fx.engine.instantiateLocal(cube, c.local, turn, &parent.transform());
    EXPECT_EQ(copy.transform().localPosition(), c.local);
    EXPECT_EQ(copy.transform().localRotation(), turn);
    expectNear(copy.transform().position(), c.world);
    EXPECT_TRUE(physics.checkBox(c.world, Vec3(0.1f), kIdentityRotation, Layers::kEverything));
    if (c.world != c.local) {
      EXPECT_FALSE(physics.checkBox(c.local, Vec3(0.1f), kIdentityRotation, Layers::kEverything));
    }
    if (c.parentAt == Vec3(0.0f) && c.parentTurn == Vec3(0.0f)) {
      GameObject& placed = fx.engine.instantiate(cube, c.local, turn, &parent.transform());
      EXPECT_EQ(placed.transform().localPosition(), copy.transform().localPosition());
      EXPECT_EQ(placed.transform().localToWorld(), copy.transform().localToWorld());
    }
    fx.engine.destroyImmediate(parent);
  }
}

TEST(SceneGraph, ChildrenKeepTheirOrderAndReparentingAppends) {
  SceneFixture fx;
  auto& p = fx.object("p");
  for (const char* n : {"x", "y", "z"}) fx.object(n, &p.transform());
  auto& q = fx.object("q");
  auto& w = fx.object("w", &q.transform());
  ASSERT_EQ(p.transform().childCount(), 3);
  EXPECT_EQ(p.transform().getChild(0).gameObject().name(), "x");
  EXPECT_EQ(p.transform().getChild(2).gameObject().name(), "z");

  p.transform().find("y")->setParent(&q.transform());
  EXPECT_EQ(p.transform().childCount(), 2);
  EXPECT_EQ(p.transform().getChild(1).gameObject().name(), "z");
  EXPECT_EQ(q.transform().getChild(0).gameObject().name(), "w");
  EXPECT_EQ(q.transform().getChild(1).gameObject().name(), "y");
  EXPECT_EQ(w.transform().siblingIndex(), 0);
  EXPECT_EQ(p.transform().find("nope"), nullptr);
}

// Walks cached under a hierarchy stamp (team sizes) rely on it changing for every structural change
// below an object, and for renames, which name filters see.
TEST(SceneGraph, HierarchyStampChangesForTheChangedSubtreeAndItsAncestorsOnly) {
  SceneFixture fx;
  auto& root = fx.object("root");
  auto& a = fx.object("a", &root.transform());
  auto& deep = fx.object("deep", &a.transform());
  auto& b = fx.object("b", &root.transform());
  std::vector<Ref<GameObject>> watched{root, a, deep, b, fx.object("other")};
  std::vector<std::uint64_t> stamps;
  auto take = [&] {
    stamps.clear();
    for (auto& o : watched) stamps.push_back(o ? o->hierarchyStamp() : 0);
  };
  // The names of the live objects whose stamp changed since take().
  auto changed = [&] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < watched.size(); ++i)
      if (watched[i] && watched[i]->hierarchyStamp() != stamps[i]) out.push_back(watched[i]->name());
    return out;
  };
  using Names = std::vector<std::string>;

  take();
  fx.object("new", &deep.transform());
  EXPECT_EQ(changed(), (Names{"root", "a", "deep"})) << "child created under deep";

  take();
  deep.setName("renamed");
  EXPECT_EQ(changed(), (Names{"root", "a", "renamed"})) << "deep renamed";

  take();
  deep.setName("renamed");
  EXPECT_EQ(changed(), Names{}) << "the same name again is no rename";

  take();
  deep.transform().setParent(&b.transform());
  EXPECT_EQ(changed(), (Names{"root", "a", "b"})) << "deep moved from a to b";

  take();
  b.transform().setPosition({1, 2, 3});
  b.setActive(false);
  b.setActive(true);
  deep.transform().setParent(&b.transform());
  EXPECT_EQ(changed(), Names{}) << "moves and activation are no structural change";

  take();
  fx.engine.destroy(deep);
  EXPECT_EQ(changed(), Names{}) << "destroy waits for the end of the frame";
  fx.frame();
  EXPECT_EQ(changed(), (Names{"root", "b"})) << "deep removed from b";

  take();
  fx.engine.destroyImmediate(a);
  EXPECT_EQ(changed(), Names{"root"});

  // Stamps never repeat, also not for a fresh object in the place of a removed one.
  std::vector<std::uint64_t> seen = stamps;
  for (auto& o : watched)
    if (o) seen.push_back(o->hierarchyStamp());
  auto& fresh = fx.object("fresh");
  for (std::uint64_t v : seen) EXPECT_NE(fresh.hierarchyStamp(), v);
}

// A team root moves every frame with a tree of cubes below it, and the tree changes as cubes join,
// leave and move about. Whatever happened to the tree, a move of the root must reach every transform
// below it: a new change stamp and the new world position, also where part of the tree was not read
// since the last move.
TEST(SceneGraph, ARootMovedAgainAndAgainMovesEverythingBelowItWhateverHappensToItsTree) {
  SceneFixture fx;
  auto& root = fx.object("team");
  // A chain of cubes, each with a face, as a team recruits them: 80 transforms below the root.
  std::vector<GameObject*> cubes;
  Transform* at = &root.transform();
  for (int i = 0; i < 40; ++i) {
    auto& cube = fx.object("cube", at);
    cube.transform().setLocalPosition({1, 0, 0});
    fx.object("Face", &cube.transform()).transform().setLocalPosition({0, 1, 0});
    cubes.push_back(&cube);
    at = &cube.transform();
  }
  auto& loose = fx.object("mob");
  loose.transform().setLocalPosition({0, 0, 5});
  Transform& r = root.transform();
  float x = 0.0f;

  auto below = [&] {
    std::vector<Transform*> out;
    root.visit([&](const GameObject& o) {
      if (&o != &root) out.push_back(&const_cast<GameObject&>(o).transform());
      return true;
    });
    return out;
  };
  using Read = std::function<bool(const Transform&)>;
  // Moves the root one unit along x; every transform below must follow by exactly that. Before the
  // move only those `read` picks have their world matrix read (the rest dirty from an earlier move, as
  // a frame that reads part of a team leaves them); each of those must also get a new stamp.
  auto moveAndCheck = [&](const char* step, const Read& read) {
    SCOPED_TRACE(step);
    std::vector<Transform*> all = below();
    std::vector<Vec3> before;
    for (Transform* t : all) before.push_back(t->position());
    r.setLocalPosition({x, 0, 0.5f});
    r.setLocalPosition({x, 0, 0});
    std::vector<std::uint64_t> stamps;
    std::vector<bool> clean;
    for (Transform* t : all) {
      clean.push_back(read(*t));
      if (clean.back()) t->localToWorld();
      stamps.push_back(t->changeStamp());
    }
    x += 1.0f;
    r.setLocalPosition({x, 0, 0});
    for (std::size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(all[i]->gameObject().name() + " " + std::to_string(i));
      if (clean[i]) {
        EXPECT_NE(all[i]->changeStamp(), stamps[i]);
      }
      EXPECT_EQ(all[i]->position(), before[i] + Vec3(1, 0, 0));
    }
  };
  const Read everything = [](const Transform&) { return true; };
  auto settle = [&](const char* step) {
    // Three moves over one tree: the walks before and after the tree has a list made for it.
    for (int k = 0; k < 3; ++k) moveAndCheck(step, everything);
  };

  settle("a standing tree");
  EXPECT_EQ(cubes[39]->transform().position(), Vec3(43, 0, 0));
  EXPECT_EQ(cubes[39]->transform().getChild(0).position(), Vec3(43, 1, 0));

  fx.object("recruit", &cubes[39]->transform()).transform().setLocalPosition({1, 0, 0});
  settle("a cube joins at the end of the chain");
  loose.transform().setParent(&cubes[20]->transform(), false);
  settle("a loose object is brought in");
  EXPECT_EQ(loose.transform().position(), Vec3(30, 0, 5));
  cubes[30]->transform().setParent(&r, true);
  settle("a cube with its branch moves up to the root");
  fx.engine.destroyImmediate(*cubes[10]);
  settle("a cube and everything after it in the chain is destroyed");
  EXPECT_EQ(below().size(), 41u);
  cubes[5]->setName("renamed");
  settle("a cube renamed");

  // Dirty ones in the way of clean ones: single faces, the whole chain before the branch at the root.
  int face = 0;
  const struct {
    const char* name;
    Read read;
  } parts[] = {
      {"every other face read",
       [&](const Transform& t) { return t.gameObject().name() == "Face" && ++face % 2; }},
      {"only the branch at the root read",
       [&](const Transform& t) { return t.isChildOf(cubes[30]->transform()); }},
      {"only the first cube read", [&](const Transform& t) { return &t == &cubes[0]->transform(); }},
      {"nothing read", [](const Transform&) { return false; }},
  };
  for (const auto& part : parts) {
    moveAndCheck(part.name, part.read);
    moveAndCheck(part.name, part.read);
  }
  fx.object("late", &cubes[2]->transform());
  moveAndCheck("a grown tree, every other face read", parts[0].read);
  moveAndCheck("a grown tree, every other face read", parts[0].read);
}

// Caches (physics boxes, culling, UI matrices) redo their work on a new change stamp: setting a
// transform to what it holds must not give one, to it or below it; any other bits must.
TEST(SceneGraph, SettingATransformToWhatItHoldsChangesNoStampAndAnyOtherBitsDo) {
  SceneFixture fx;
  auto& parent = fx.object("parent");
  auto& child = fx.object("child", &parent.transform());
  Transform& p = parent.transform();
  Transform& c = child.transform();
  p.setLocalPosition({1, 2, 3});
  p.setLocalRotation(eulerDegrees({0, 30, 0}));
  p.setLocalScale({2, 2, 2});
  c.localToWorld();
  std::uint64_t parentStamp = p.changeStamp(), childStamp = c.changeStamp();

  p.setLocalPosition({1, 2, 3});
  p.setLocalRotation(eulerDegrees({0, 30, 0}));
  p.setLocalScale({2, 2, 2});
  EXPECT_EQ(p.changeStamp(), parentStamp);
  EXPECT_EQ(c.changeStamp(), childStamp);

  struct Case {
    const char* name;
    std::function<void()> set;
  };
  const Case cases[] = {
      {"another position",
       [&] {
         p.setLocalPosition({1, 2, 4});
       }},
      {"a zero of the other sign",
       [&] {
         p.setLocalPosition({1, 2, -0.0f});
       }},
      {"another rotation",
       [&] {
         p.setLocalRotation(eulerDegrees({0, 31, 0}));
       }},
      {"another scale",
       [&] {
         p.setLocalScale({2, 3, 2});
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.localToWorld();
    std::uint64_t before = p.changeStamp(), childBefore = c.changeStamp();
    k.set();
    EXPECT_NE(p.changeStamp(), before);
    EXPECT_NE(c.changeStamp(), childBefore);
  }
}

// Placing position and rotation at once leaves a transform as the two setters in turn do, bit for bit,
// world matrix too, and gives a change stamp exactly when some bits change.
TEST(SceneGraph, PositionAndRotationAtOnceAreTheTwoSettersInTurn) {
  SceneFixture fx;
  auto& parent = fx.object("parent");
  parent.transform().setLocalPosition({1, 0, 2});
  parent.transform().setLocalRotation(eulerDegrees({0, 30, 0}));
  const Quat turned = eulerDegrees({0, 180, 0});
  struct Case {
    const char* name;
    Vec3 position;
    Quat rotation;
  };
  const Case cases[] = {
      {"both new", {0, 0.02f, -0.254f}, turned},
      {"the position only", {1, 2, 3}, kIdentityRotation},
      {"the rotation only", Vec3(0.0f), turned},
      {"neither", Vec3(0.0f), kIdentityRotation},
      {"a zero of the other sign", {-0.0f, 0, 0}, kIdentityRotation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& once = fx.object("once", &parent.transform()).transform();
    Transform& inTurn = fx.object("in turn", &parent.transform()).transform();
    once.localToWorld();
    std::uint64_t before = once.changeStamp();
    once.setLocalPositionAndRotation(c.position, c.rotation);
    inTurn.setLocalPosition(c.position);
    inTurn.setLocalRotation(c.rotation);
    EXPECT_TRUE(sameBits(once.localPosition(), inTurn.localPosition()));
    EXPECT_TRUE(sameBits(once.localRotation(), inTurn.localRotation()));
    EXPECT_TRUE(sameBits(once.localToWorld(), inTurn.localToWorld()));
    bool changed = !sameBits(c.position, Vec3(0.0f)) || !sameBits(c.rotation, kIdentityRotation);
    EXPECT_EQ(once.changeStamp() != before, changed);
  }
}

TEST(SceneGraph, LifecycleCallbacksFollowTheFrameOrderAndCreationOrder) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still reports into it
  SceneFixture fx;
  auto& a = fx.object("a");
  a.addComponent<Probe>(&log, "a.");
  auto& b = fx.object("b");
  b.addComponent<Probe>(&log, "b.");
  EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
  log.clear();
  fx.frame();
  EXPECT_EQ(log,
            (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update", "a.late", "b.late"}));
  log.clear();
  fx.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a.update", "b.update", "a.late", "b.late"}));
}

// Managers and panels take no frame callbacks but still run their first-activation steps in start().
TEST(SceneGraph, StartOnlyComponentsStartOnceInCreationOrderAndNoneNeverStart) {
  using C = Component::Callbacks;
  std::vector<std::string> log;  // outlives the engine, whose teardown still reports into it
  SceneFixture fx;
  fx.object("a").addComponent<Probe>(&log, "a.", C::StartOnly);
  fx.object("b").addComponent<Probe>(&log, "b.", C::Frame);
  fx.object("c").addComponent<Probe>(&log, "c.", C::None);
  auto& later = fx.object("d");
  later.setActive(false);
  later.addComponent<Probe>(&log, "d.", C::StartOnly);
  log.clear();
  fx.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a.start", "b.start", "b.update", "b.late"}));
  log.clear();
  fx.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"b.update", "b.late"}));

  // First activated later: its start comes with the next frame, once, even after a second activation.
  later.setActive(true);
  log.clear();
  fx.frame();
  later.setActive(false);
  later.setActive(true);
  fx.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"d.start", "b.update", "b.late", "d.disable", "d.enable",
                                           "b.update", "b.late"}));
}

struct Solo : Component {
  static inline Ref<Solo> instance;
  explicit Solo(DuplicateRemoval removal) : removal(removal) {}
  void awake() override { claimed = claimSingleton(instance, *this, removal); }
  DuplicateRemoval removal;
  bool claimed = false;
};

TEST(SceneGraph, ASingletonDuplicateRemovesWhatItIsToldAtTheEndOfTheFrame) {
  for (DuplicateRemoval removal : {DuplicateRemoval::Component, DuplicateRemoval::Object}) {
    SCOPED_TRACE(removal == DuplicateRemoval::Component ? "component" : "object");
    Solo::instance.reset();
    SceneFixture fx;
    auto& first = fx.object("first");
    Solo& kept = first.addComponent<Solo>(removal);
    auto& second = fx.object("second");
    Ref<Solo> duplicate(second.addComponent<Solo>(removal));
    Ref<GameObject> secondObject(second);
    EXPECT_TRUE(kept.claimed);
    EXPECT_FALSE(duplicate->claimed);
    EXPECT_EQ(Solo::instance.get(), &kept);
    EXPECT_TRUE(duplicate) << "removal waits for the end of the frame";
    fx.frame();
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(static_cast<bool>(secondObject), removal == DuplicateRemoval::Component);
    EXPECT_EQ(Solo::instance.get(), &kept);
  }
  Solo::instance.reset();
}

struct Faulty : Component {
  explicit Faulty(const char* hook) : hook(hook) {}
  void awake() override { fail("awake"); }
  void start() override { fail("start"); }
  void update() override {
    ++updates;
    fail("update");
  }
  void fail(std::string_view now) const {
    if (now == hook) throw std::runtime_error(std::string("broken ") + hook);
  }
  const char* hook;
  int updates = 0;
};

// One faulty component or handler must not end the game: the rest of the frame runs, frame after frame.
TEST(SceneGraph, AnExceptionFromACallbackOrHandlerIsLoggedWithItsPlaceAndTheFrameGoesOn) {
  for (const char* hook : {"awake", "start", "update"}) {
    SCOPED_TRACE(hook);
    std::vector<std::string> log;  // outlives the engine, whose teardown still reports into it
    LogCapture capture;
    SceneFixture fx;
    Faulty& faulty = fx.object("Broken").addComponent<Faulty>(hook);
    fx.object("after").addComponent<Probe>(&log);
    fx.frame();
    fx.frame();
    EXPECT_EQ(faulty.updates, 2) << "a component whose awake or start threw still runs its frames";
    EXPECT_EQ(std::count(log.begin(), log.end(), "update"), 2);
    EXPECT_TRUE(capture.contains(std::string("exception in Broken.") + hook + ": broken " + hook));
  }

  LogCapture capture;
  SceneFixture fx;
  auto& box = fx.object("box");
  int ticks = 0;
  Streams::interval(fx.engine, 0.1f).subscribe([&](long) {
    ++ticks;
    throw std::runtime_error("tick");
  });
  Tween::localMoveX(box.transform(), 1.0f, 0.1f).onComplete([] { throw std::logic_error("done"); });
  fx.step(0.35);
  EXPECT_EQ(ticks, 3) << "the interval keeps its cadence after a throw";
  EXPECT_FLOAT_EQ(box.transform().localPosition().x, 1.0f);
  EXPECT_EQ(capture.count("exception in an interval stream's handler: tick"), 3);
  EXPECT_TRUE(capture.contains("exception in a tween's onComplete: done"));
}

TEST(SceneGraph, InactiveObjectsWakeOnFirstActivationAndSkipFrames) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still reports into it
  SceneFixture fx;
  auto& parent = fx.object("parent");
  parent.setActive(false);
  auto& child = fx.object("child", &parent.transform());
  child.addComponent<Probe>(&log);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  fx.frame();
  EXPECT_TRUE(log.empty());

  parent.setActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable"}));
  fx.frame();
  EXPECT_EQ(log.back(), "late");
  EXPECT_EQ(log[2], "start");

  log.clear();
  parent.setActive(false);
  fx.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"disable"}));

  // Moving an active object under an inactive parent deactivates it.
  auto& loose = fx.object("loose");
  loose.transform().setParent(&parent.transform());
  EXPECT_FALSE(loose.activeInHierarchy());
}

TEST(SceneGraph, TemplateInstancesAreIndependentAndReferToTheirOwnCopy) {
  SceneFixture fx;
  Template tmpl{"Team", [](GameObject& root) {
                  auto& master = root.engine().createObject("Master", &root.transform());
                  root.addComponent<Link>().target = Ref<GameObject>(master);
                }};
  auto& parent = fx.object("parent");
  GameObject& one = fx.engine.instantiate(tmpl, {1, 0, 0}, kIdentityRotation, &parent.transform());
  GameObject& two = fx.engine.instantiate(tmpl, {5, 0, 0}, kIdentityRotation, &parent.transform());
  Link* l1 = one.getComponent<Link>();
  Link* l2 = two.getComponent<Link>();
  ASSERT_TRUE(l1 && l2);
  EXPECT_TRUE(l1->target->transform().isChildOf(one.transform()));
  EXPECT_TRUE(l2->target->transform().isChildOf(two.transform()));
  EXPECT_NE(l1->target.get(), l2->target.get());
  EXPECT_EQ(one.transform().position().x, 1.0f);
  EXPECT_EQ(two.transform().position().x, 5.0f);
  l1->counter = 7;
  EXPECT_EQ(l2->counter, 0);

  Ref<Link> r1(l1);
  Ref<GameObject> master1 = l1->target;
  fx.engine.destroy(one);
  fx.frame();
  EXPECT_FALSE(r1);
  EXPECT_FALSE(master1);
  EXPECT_TRUE(l2->target);
  EXPECT_EQ(parent.transform().childCount(), 1);
}

TEST(SceneGraph, AwakeOfATemplateSeesTheWholeTree) {
  SceneFixture fx;
  struct NeedsChild : Component {
    bool sawChild = false;
    void awake() override { sawChild = transform().find("Face") != nullptr; }
  };
  Template tmpl{"Cube", [](GameObject& root) {
                  root.addComponent<NeedsChild>();
                  root.engine().createObject("Face", &root.transform());
                }};
  auto* c = fx.engine.instantiate<NeedsChild>(tmpl, {}, kIdentityRotation, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->sawChild);
}

// A component removed while its refreshes wait in the batch (twice here: added, then switched off
// and on) is never woken, and the rest of the batch is.
TEST(SceneGraph, AComponentRemovedWhileItsRefreshWaitsInTheBatchIsNeverWoken) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still reports into it
  SceneFixture fx;
  Template tmpl{"Cube", [&log](GameObject& root) {
                  root.addComponent<Probe>(&log, "a.", Component::Callbacks::None);
                  auto& b = root.addComponent<Probe>(&log, "b.", Component::Callbacks::None);
                  b.setEnabled(false);
                  b.setEnabled(true);
                  GameObject& face = root.engine().createObject("Face", &root.transform());
                  face.addComponent<Probe>(&log, "face.", Component::Callbacks::None);
                  root.addComponent<Probe>(&log, "c.", Component::Callbacks::None);
                  root.engine().destroyImmediate(b);
                  root.engine().destroyImmediate(face);
                }};
  GameObject& cube = fx.engine.instantiate(tmpl);
  EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.enable", "c.awake", "c.enable"}));
  EXPECT_EQ(cube.getComponents<Probe>().size(), 2u);
  EXPECT_EQ(cube.transform().childCount(), 0);
}

// A component that instantiates in awake: the inner copy is woken whole before the outer batch goes
// on, and each component is woken once.
TEST(SceneGraph, AwakeThatInstantiatesWakesTheInnerCopyBeforeTheRestOfItsOwn) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still reports into it
  SceneFixture fx;
  Template inner{"Inner", [&log](GameObject& root) {
                   root.addComponent<Probe>(&log, "x.", Component::Callbacks::None);
                   root.engine()
                       .createObject("Child", &root.transform())
                       .addComponent<Probe>(&log, "y.", Component::Callbacks::None);
                 }};
  struct Maker : Probe {
    using Probe::Probe;
    const Template* make = nullptr;
    void awake() override {
      Probe::awake();
      engine().instantiate(*make);
      log->push_back(tag + "made");
    }
  };
  Template outer{"Outer", [&log, &inner](GameObject& root) {
                   root.addComponent<Maker>(&log, "a.", Component::Callbacks::None).make = &inner;
                   root.addComponent<Probe>(&log, "b.", Component::Callbacks::None);
                 }};
  fx.engine.instantiate(outer);
  EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "x.awake", "x.enable", "y.awake", "y.enable", "a.made",
                                           "a.enable", "b.awake", "b.enable"}));
}

namespace {
struct Shape : Component {};
struct Round : Shape {};
struct Ball final : Round {};
struct Tag : Component {};
struct Extra {  // a second base that is no component: found by a cross-cast
  virtual ~Extra() = default;
};
struct Both : Tag, Extra {};
}  // namespace

// Lookups remember per component type what it converts to; they must still answer like dynamic_cast
// for bases, derived types, unrelated ones, and the same types asked again and in another order.
TEST(SceneGraph, ComponentLookupsByBaseDerivedAndUnrelatedTypes) {
  SceneFixture fx;
  auto& o = fx.object("o");
  auto& tag = o.addComponent<Tag>();
  auto& round = o.addComponent<Round>();
  auto& ball = o.addComponent<Ball>();
  auto& both = o.addComponent<Both>();
  auto& bare = fx.object("bare");
  bare.addComponent<Tag>();
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(o.getComponent<Shape>(), &round);
    EXPECT_EQ(o.getComponent<Round>(), &round);
    EXPECT_EQ(o.getComponent<Ball>(), &ball);
    EXPECT_EQ(o.getComponent<Tag>(), &tag);
    EXPECT_EQ(o.getComponent<Both>(), &both);
    EXPECT_EQ(o.getComponent<Extra>(), static_cast<Extra*>(&both));
    EXPECT_EQ(o.getComponent<Object>(), static_cast<Object*>(&o.transform()));
    EXPECT_EQ(o.getComponents<Shape>(), (std::vector<Shape*>{&round, &ball}));
    EXPECT_EQ(o.getComponents<Tag>(), (std::vector<Tag*>{&tag, &both}));
    EXPECT_EQ(bare.getComponent<Shape>(), nullptr);
    EXPECT_EQ(bare.getComponent<Ball>(), nullptr);
    EXPECT_EQ(bare.getComponent<Extra>(), nullptr);
    EXPECT_NE(bare.getComponent<Transform>(), nullptr);
  }
  fx.engine.destroyImmediate(round);
  EXPECT_EQ(o.getComponent<Shape>(), &ball);
}

TEST(SceneGraph, ComponentDestructionAndLookups) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still reports into it
  SceneFixture fx;
  auto& o = fx.object("o");
  auto& p = o.addComponent<Probe>(&log);
  o.addComponent<Link>();
  auto& child = fx.object("c", &o.transform());
  child.addComponent<Link>();
  EXPECT_EQ(o.getComponent<Probe>(), &p);
  EXPECT_EQ(o.getComponentsInChildren<Link>().size(), 2u);
  Ref<Probe> ref(p);
  fx.engine.destroy(p);
  EXPECT_TRUE(ref);
  fx.frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(o.getComponent<Probe>(), nullptr);
  EXPECT_NE(o.getComponent<Link>(), nullptr);
}

TEST(SceneGraph, LoadSceneKeepsMarkedObjects) {
  SceneFixture fx;
  Engine::registerScene("TestScene", [](Engine& e) { e.createObject("built"); });
  Ref<GameObject> kept(fx.object("kept"));
  kept->keepAcrossLoads();
  Ref<GameObject> gone(fx.object("gone"));
  ASSERT_TRUE(fx.engine.loadScene("TestScene"));
  EXPECT_TRUE(kept);
  EXPECT_FALSE(gone);
  EXPECT_NE(fx.engine.findObject("built"), nullptr);
  EXPECT_FALSE(fx.engine.loadScene("NoSuchScene"));
}
