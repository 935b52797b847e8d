#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "support/SceneFixture.h"

using namespace engine;
using testing_support::SceneFixture;

// A copy of a template is built in one reservation that lives until the last of its parts is gone.
// These copies are taken apart piece by piece, in many orders, while the other parts and a second
// copy are read and written: a part given back too early, or a reservation freed under a live part,
// shows as a wrong value here (and as a use after free under the address sanitizer, which poisons
// every part given back).
namespace {

struct Mark : Component {
  explicit Mark(int value = 0) : Component(Callbacks::None), value(value) {}
  int value;
  std::string label = "a label long enough to be stored outside the string";
  Ref<GameObject> buddy;
};

// Root "Cube" (Mark 1, pointing at "Master"), child "Master" (Mark 2), grandchild "Face" (Mark 3).
Template cube() {
  return {"Cube", [](GameObject& root) {
            Engine& e = root.engine();
            GameObject& master = e.createObject("Master", &root.transform());
            master.transform().setLocalPosition({0, 1, 0});
            GameObject& face = e.createObject("Face", &master.transform());
            face.transform().setLocalPosition({0, 0, -1});
            root.addComponent<Mark>(1).buddy = Ref<GameObject>(master);
            master.addComponent<Mark>(2);
            face.addComponent<Mark>(3);
          }};
}

struct Copy {
  Ref<GameObject> root, master, face;
  Ref<Mark> rootMark, masterMark, faceMark;
};

Copy copyAt(Engine& e, const Template& t, Vec3 at) {
  GameObject& root = e.instantiate(t, at);
  GameObject& master = root.transform().getChild(0).gameObject();
  GameObject& face = master.transform().getChild(0).gameObject();
  return {Ref<GameObject>(root),     Ref<GameObject>(master),     Ref<GameObject>(face),
          root.getComponent<Mark>(), master.getComponent<Mark>(), face.getComponent<Mark>()};
}

// Every part of c that still exists reads as built, and takes a write.
void expectIntact(const Copy& c, float x) {
  if (c.root) {
    EXPECT_EQ(c.root->name(), "Cube");
    EXPECT_FLOAT_EQ(c.root->transform().position().x, x);
  }
  if (c.master) {
    EXPECT_EQ(c.master->name(), "Master");
  }
  if (c.face) {
    EXPECT_EQ(c.face->name(), "Face");
    Vec3 p = c.face->transform().position();
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_FLOAT_EQ(p.z, -1.0f);
  }
  const Ref<Mark>* marks[] = {&c.rootMark, &c.masterMark, &c.faceMark};
  for (int i = 0; i < 3; ++i) {
    Mark* m = marks[i]->get();
    if (!m) continue;
    EXPECT_EQ(m->value % 100, i + 1);
    EXPECT_EQ(m->label, "a label long enough to be stored outside the string");
    m->value += 100;
  }
  if (c.rootMark && c.master) {
    EXPECT_EQ(c.rootMark->buddy.get(), c.master.get());
  }
}

enum class Step {
  RemoveRootMark,
  RemoveMasterMark,
  RemoveFaceMark,
  RemoveFace,
  RemoveMaster,
  RemoveRoot,
  Frame
};

struct TakeApart {
  const char* name;
  std::vector<Step> steps;
  bool keepRefs;  // hold Refs to every part past the end, then let them go
};

void PrintTo(const TakeApart& c, std::ostream* os) {
  *os << c.name;
}

class CloneArenaTakeApart : public ::testing::TestWithParam<TakeApart> {};

}  // namespace

TEST_P(CloneArenaTakeApart, PartsOutliveTheirSiblingsAndTheOtherCopy) {
  const TakeApart& c = GetParam();
  SceneFixture fx;
  Template t = cube();
  Copy one = copyAt(fx.engine, t, {1, 0, 0});
  Copy two = copyAt(fx.engine, t, {5, 0, 0});
  for (Step s : c.steps) {
    switch (s) {
      case Step::RemoveRootMark:
        fx.engine.destroyImmediate(*one.rootMark);
        break;
      case Step::RemoveMasterMark:
        fx.engine.destroy(*one.masterMark);
        break;
      case Step::RemoveFaceMark:
        fx.engine.destroyImmediate(*one.faceMark);
        break;
      case Step::RemoveFace:
        fx.engine.destroyImmediate(*one.face);
        break;
      case Step::RemoveMaster:
        fx.engine.destroy(*one.master);
        break;
      case Step::RemoveRoot:
        fx.engine.destroyImmediate(*one.root);
        break;
      case Step::Frame:
        fx.frame();
        break;
    }
    expectIntact(one, 1.0f);
    expectIntact(two, 5.0f);
  }
  fx.frame();
  EXPECT_FALSE(one.faceMark);
  EXPECT_FALSE(one.face);
  if (!c.keepRefs) one = {};
  // A copy made now may reuse what the first one gave back; the refs still held stay false.
  Copy three = copyAt(fx.engine, t, {9, 0, 0});
  expectIntact(three, 9.0f);
  expectIntact(two, 5.0f);
  EXPECT_FALSE(one.root);
  EXPECT_FALSE(one.rootMark);
  one = {};
  fx.engine.destroyImmediate(*two.root);
  EXPECT_FALSE(two.faceMark);
  expectIntact(three, 9.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CloneArenaTakeApart,
    ::testing::Values(
        TakeApart{"WholeCopyAtOnce", {Step::RemoveRoot}, false},
        TakeApart{"WholeCopyAtOnceRefsHeld", {Step::RemoveRoot}, true},
        TakeApart{"ComponentsFirstThenObjectsFromTheLeaf",
                  {Step::RemoveFaceMark, Step::RemoveRootMark, Step::RemoveMasterMark, Step::Frame,
                   Step::RemoveFace, Step::RemoveMaster, Step::Frame, Step::RemoveRoot},
                  false},
        TakeApart{"LeafObjectThenTheRest", {Step::RemoveFace, Step::Frame, Step::RemoveRoot}, true},
        TakeApart{"MiddleObjectAtTheEndOfAFrameThenTheRoot",
                  {Step::RemoveMaster, Step::Frame, Step::RemoveRootMark, Step::RemoveRoot},
                  false},
        TakeApart{"RootComponentOnlyThenAFrameThenTheRoot",
                  {Step::RemoveRootMark, Step::Frame, Step::Frame, Step::RemoveRoot},
                  true}),
    [](const ::testing::TestParamInfo<TakeApart>& info) { return std::string(info.param.name); });

// What a copy keeps growing after it was made (more children, more components) is ordinary storage;
// the copy's own parts and the grown ones both stay right until they go.
TEST(CloneArena, ACopyGrowsPastItsReservationAfterItIsMade) {
  SceneFixture fx;
  Template t = cube();
  Copy one = copyAt(fx.engine, t, {1, 0, 0});
  std::vector<Ref<Mark>> grown;
  for (int i = 0; i < 40; ++i) {
    GameObject& c = fx.object("Grown", &one.root->transform());
    grown.emplace_back(&c.addComponent<Mark>(1000 + i));
    one.master->addComponent<Mark>(2000 + i);
  }
  EXPECT_EQ(one.root->transform().childCount(), 41);
  EXPECT_EQ(one.master->getComponents<Mark>().size(), 41u);
  expectIntact(one, 1.0f);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(grown[std::size_t(i)]->value, 1000 + i);
  fx.engine.destroyImmediate(*one.master);
  EXPECT_EQ(grown[39]->value, 1039);
  fx.engine.destroyImmediate(*one.root);
  EXPECT_FALSE(grown[0]);
}

// Each copy of a template reserves what the last copy took, so copies of one template take the same;
// a template that makes more parts than its last copy still builds whole (in more room from the slabs).
TEST(CloneArena, ACopyReservesWhatTheLastCopyOfItsTemplateTook) {
  SceneFixture fx;
  int parts = 1;
  Template t{"Grows", [&parts](GameObject& root) {
               for (int i = 0; i < parts; ++i)
                 root.engine().createObject("Part", &root.transform()).addComponent<Mark>(i);
             }};
  EXPECT_EQ(t.cloneBytes, 0u);
  fx.engine.instantiate(t);
  std::size_t one = t.cloneBytes;
  EXPECT_GT(one, 0u);
  fx.engine.instantiate(t);
  EXPECT_EQ(t.cloneBytes, one);
  parts = 30;
  GameObject& big = fx.engine.instantiate(t);
  EXPECT_GT(t.cloneBytes, one);
  ASSERT_EQ(big.transform().childCount(), 30);
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(big.transform().getChild(i).gameObject().getComponent<Mark>()->value, i);
}

// A copy that outgrows its room goes on in more of it, in place while nothing was cut after it, else
// after the copy that its own awake made in between. Each template here makes more parts than its last
// copy, and the parts of both copies, made before and after the inner one, stay whole while the other
// copy goes first.
TEST(CloneArena, ACopyOutgrowingItsRoomAroundACopyMadeInsideItStaysWhole) {
  Template inner = cube();
  struct Maker : Component {
    const Template* make = nullptr;
    int after = 0;
    Ref<GameObject> made;
    void awake() override {
      made = Ref<GameObject>(engine().instantiate(*make, {2, 0, 0}));
      for (int i = 0; i < after; ++i) gameObject().addComponent<Mark>(100 + i);
    }
  };
  int before = 1, after = 1;
  Template outer{"Outer", [&](GameObject& root) {
                   for (int i = 0; i < before; ++i) root.addComponent<Mark>(i);
                   Maker& m = root.addComponent<Maker>();
                   m.make = &inner;
                   m.after = after;
                 }};
  for (bool outerFirst : {true, false}) {
    SCOPED_TRACE(outerFirst ? "outer copy goes first" : "inner copy goes first");
    SceneFixture fx;
    before = 1, after = 1;
    fx.engine.instantiate(outer);
    before = 40, after = 40;
    GameObject& o = fx.engine.instantiate(outer);
    Copy c = copyAt(fx.engine, inner, {5, 0, 0});
    Ref<GameObject> made = o.getComponent<Maker>()->made;
    ASSERT_TRUE(made);
    std::vector<Mark*> marks = o.getComponents<Mark>();
    ASSERT_EQ(marks.size(), 80u);
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(marks[std::size_t(i)]->value, i);
      EXPECT_EQ(marks[std::size_t(40 + i)]->value, 100 + i);
    }
    Ref<GameObject> outerRoot(o);
    if (outerFirst)
      fx.engine.destroyImmediate(o);
    else
      fx.engine.destroyImmediate(*made);
    fx.frame();
    if (outerFirst) {
      ASSERT_TRUE(made);
      EXPECT_EQ(made->getComponent<Mark>()->value, 1);
      EXPECT_EQ(made->transform().getChild(0).gameObject().name(), "Master");
    } else {
      ASSERT_TRUE(outerRoot);
      std::vector<Mark*> left = outerRoot->getComponents<Mark>();
      ASSERT_EQ(left.size(), 80u);
      EXPECT_EQ(left[0]->value, 0);
      EXPECT_EQ(left[79]->value, 139);
    }
    expectIntact(c, 5.0f);
  }
}

// A component that instantiates while its own copy is being built gets a copy of its own: the outer
// copy can go first and the inner one stays whole.
TEST(CloneArena, ACopyMadeInAwakeOutlivesTheCopyThatMadeIt) {
  SceneFixture fx;
  Template inner = cube();
  struct Maker : Component {
    const Template* make = nullptr;
    Ref<GameObject> made;
    void awake() override { made = Ref<GameObject>(engine().instantiate(*make, {3, 0, 0})); }
  };
  Template outer{"Outer", [&inner](GameObject& root) {
                   root.addComponent<Mark>(7);
                   root.addComponent<Maker>().make = &inner;
                   root.addComponent<Mark>(8);
                 }};
  GameObject& o = fx.engine.instantiate(outer);
  Ref<GameObject> made = o.getComponent<Maker>()->made;
  ASSERT_TRUE(made);
  std::vector<Mark*> outerMarks = o.getComponents<Mark>();
  ASSERT_EQ(outerMarks.size(), 2u);
  EXPECT_EQ(outerMarks[0]->value, 7);
  EXPECT_EQ(outerMarks[1]->value, 8);
  GameObject& master = made->transform().getChild(0).gameObject();
  Copy c{made,
         Ref<GameObject>(master),
         Ref<GameObject>(master.transform().getChild(0).gameObject()),
         made->getComponent<Mark>(),
         master.getComponent<Mark>(),
         master.transform().getChild(0).gameObject().getComponent<Mark>()};
  fx.engine.destroyImmediate(o);
  fx.frame();
  expectIntact(c, 3.0f);
  EXPECT_EQ(c.faceMark->value, 103);
}

// Copies are cut one after another from shared slabs, and a copy hands back what it did not use.
// Dozens of them, some with a copy made inside their own build (cut after them, before their scope
// ends), are taken apart in a seeded order while fresh copies keep filling the room handed back: a
// slab freed under a live copy, or room handed back that a later copy still holds, shows as a wrong
// value in a copy still alive.
TEST(CloneArena, CopiesSharingSlabsOutliveEachOtherInAnyOrder) {
  SceneFixture fx;
  Template plain = cube();
  struct Maker : Component {
    const Template* make = nullptr;
    Ref<GameObject> made;
    void awake() override { made = Ref<GameObject>(engine().instantiate(*make, {-4, 0, 0})); }
  };
  Template nesting{"Nesting", [&plain](GameObject& root) {
                     root.addComponent<Mark>(5);
                     root.addComponent<Maker>().make = &plain;
                   }};
  struct Live {
    Copy copy;
    float x;
    Ref<GameObject> nestingRoot;  // the copy that made this one in its awake, if any
  };
  std::vector<Live> live;
  auto make = [&](int i) {
    if (i % 3 == 0) {
      GameObject& n = fx.engine.instantiate(nesting, {float(i), 0, 0});
      GameObject& inner = *n.getComponent<Maker>()->made;
      GameObject& master = inner.transform().getChild(0).gameObject();
      GameObject& face = master.transform().getChild(0).gameObject();
      live.push_back({{Ref<GameObject>(inner), Ref<GameObject>(master), Ref<GameObject>(face),
                       inner.getComponent<Mark>(), master.getComponent<Mark>(), face.getComponent<Mark>()},
                      -4.0f,
                      Ref<GameObject>(n)});
    } else {
      live.push_back({copyAt(fx.engine, plain, {float(i), 0, 0}), float(i), nullptr});
    }
  };
  for (int i = 0; i < 60; ++i) make(i);
  Random random(11);
  int made = 60;
  while (!live.empty()) {
    auto k = std::size_t(random.range(0, int(live.size())));
    Live gone = live[k];
    live.erase(live.begin() + std::ptrdiff_t(k));
    if (gone.nestingRoot) {
      EXPECT_EQ(gone.nestingRoot->getComponent<Mark>()->value, 5);
      fx.engine.destroyImmediate(*gone.nestingRoot);
    }
    fx.engine.destroyImmediate(*gone.copy.root);
    EXPECT_FALSE(gone.copy.faceMark);
    if (made < 120 && made % 2 == 0) make(made);
    ++made;
    for (const Live& l : live) {
      expectIntact(l.copy, l.x);
      if (l.nestingRoot) {
        EXPECT_EQ(l.nestingRoot->getComponent<Mark>()->value, 5);
      }
    }
  }
}
