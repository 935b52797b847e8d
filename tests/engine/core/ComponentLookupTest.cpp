#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "support/SceneFixture.h"

using namespace engine;
using testing_support::SceneFixture;

namespace {

template <int N>
struct Mark final : Component {
  Mark() : Component(Callbacks::None) {}
};
struct Plain : Component {
  Plain() : Component(Callbacks::None) {}
};
struct PlainSub final : Plain {};

// What a component's destructor found on its own object: lookups made there must see the list
// without it, and must not trip over a half-moved one.
struct Seen {
  Component* self = nullptr;
  Component* sameKind = nullptr;
  Component* firstMark = nullptr;
  Plain* plain = nullptr;
};
struct Watcher final : Component {
  explicit Watcher(std::vector<Seen>* seen) : Component(Callbacks::None), seen(seen) {}
  ~Watcher() override {
    GameObject& o = gameObject();
    seen->push_back(
        Seen{this, o.getComponent<Watcher>(), o.getComponent<Mark<0>>(), o.getComponent<Plain>()});
  }
  std::vector<Seen>* seen;
};

// More than an object keeps the types of, so the rest are read from the components.
constexpr int kMarks = 10;
constexpr int kPlain = kMarks;
constexpr int kPlainSub = kMarks + 1;
constexpr int kWatcher = kMarks + 2;
constexpr int kTransform = -1;

struct Entry {
  int kind;
  Component* component;
};

template <int... N>
Component* addMark(GameObject& o, int kind, std::integer_sequence<int, N...> /*marks*/) {
  Component* made = nullptr;
  ((kind == N ? (made = &o.addComponent<Mark<N>>(), 0) : 0), ...);
  return made;
}

Component* addKind(GameObject& o, int kind, std::vector<Seen>* seen) {
  if (kind == kPlain) return &o.addComponent<Plain>();
  if (kind == kPlainSub) return &o.addComponent<PlainSub>();
  if (kind == kWatcher) return &o.addComponent<Watcher>(seen);
  return addMark(o, kind, std::make_integer_sequence<int, kMarks>{});
}

Component* firstOf(const std::vector<Entry>& model, bool (*match)(int)) {
  for (const Entry& e : model)
    if (match(e.kind)) return e.component;
  return nullptr;
}

Component* firstOfKind(const std::vector<Entry>& model, int kind) {
  for (const Entry& e : model)
    if (e.kind == kind) return e.component;
  return nullptr;
}

bool isPlain(int kind) {
  return kind == kPlain || kind == kPlainSub;
}

template <int... N>
void expectMarks(const GameObject& o, const std::vector<Entry>& model,
                 std::integer_sequence<int, N...> /*marks*/) {
  const std::vector<Component*> found{o.getComponent<Mark<N>>()...};
  for (int kind = 0; kind < kMarks; ++kind)
    EXPECT_EQ(found[kind], firstOfKind(model, kind)) << "Mark " << kind;
}

// Every lookup answers as a walk of the list in order would.
void expectLookups(const GameObject& o, const std::vector<Entry>& model) {
  ASSERT_EQ(o.components().size(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(o.components()[i].get(), model[i].component) << i;
  expectMarks(o, model, std::make_integer_sequence<int, kMarks>{});
  EXPECT_EQ(o.getComponent<Transform>(), &o.transform());
  EXPECT_EQ(o.getComponent<Watcher>(), firstOfKind(model, kWatcher));
  EXPECT_EQ(o.getComponent<PlainSub>(), firstOfKind(model, kPlainSub));
  EXPECT_EQ(o.getComponent<Plain>(), firstOf(model, isPlain));
  std::vector<Plain*> plains;
  for (const Entry& e : model)
    if (isPlain(e.kind)) plains.push_back(static_cast<Plain*>(e.component));
  EXPECT_EQ(o.getComponents<Plain>(), plains);
}

// Steps, by words: "+K" adds a component of kind K (0-9 marks, 10 plain, 11 its final kind, 12 a
// watcher); "-I" destroys the component at list index I at once; "~I" asks for its destruction, which
// waits for the end of the frame; "x" destroys the object, and is the last step.
void run(SceneFixture& fx, GameObject& o, std::vector<Entry>& model, std::vector<Seen>& seen,
         const std::string& steps) {
  std::istringstream words(steps);
  std::string word;
  while (words >> word) {
    SCOPED_TRACE(word);
    if (word == "x") {
      // The object goes with its components, the last first: each watcher sees the ones before it.
      std::vector<Seen> expected;
      for (std::size_t i = model.size(); i-- > 1;)
        if (model[i].kind == kWatcher) {
          std::vector<Entry> before(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(i));
          expected.push_back(Seen{model[i].component, firstOfKind(before, kWatcher), firstOfKind(before, 0),
                                  static_cast<Plain*>(firstOf(before, isPlain))});
        }
      fx.engine.destroyImmediate(o);
      ASSERT_EQ(seen.size(), expected.size());
      for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].self, expected[i].self) << i;
        EXPECT_EQ(seen[i].sameKind, expected[i].sameKind) << i;
        EXPECT_EQ(seen[i].firstMark, expected[i].firstMark) << i;
        EXPECT_EQ(seen[i].plain, expected[i].plain) << i;
      }
      return;
    }
    int arg = std::stoi(word.substr(1));
    if (word[0] == '+') {
      model.push_back(Entry{arg, addKind(o, arg, &seen)});
    } else {
      auto index = static_cast<std::size_t>(arg);
      ASSERT_LT(index, model.size());
      Entry gone = model[index];
      ASSERT_NE(gone.kind, kTransform);
      if (word[0] == '~') {
        fx.engine.destroy(*gone.component);
        expectLookups(o, model);  // still there until the frame ends
        model.erase(model.begin() + arg);
        fx.frame();
      } else {
        model.erase(model.begin() + arg);
        fx.engine.destroyImmediate(*gone.component);
      }
      if (gone.kind == kWatcher) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].self, gone.component);
        EXPECT_EQ(seen[0].sameKind, firstOfKind(model, kWatcher));
        EXPECT_EQ(seen[0].firstMark, firstOfKind(model, 0));
        EXPECT_EQ(seen[0].plain, firstOf(model, isPlain));
        seen.clear();
      }
    }
    expectLookups(o, model);
  }
}

struct Case {
  const char* name;
  const char* built;  // added while a template copy is made, before the steps
  const char* steps;
};

const Case kCases[] = {
    {"a cube's set, then its middle taken out", "", "+1 +2 +3 +4 +5 -2 -3 +2 ~1"},
    {"the same kind twice: the first goes, the second answers", "", "+3 +3 +11 +11 -1 -2 +3 ~1"},
    {"past the kept types: the far ones slide into them", "",
     "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +10 -1 -1 ~3 +1"},
    {"emptied down to the transform and filled again", "", "+4 +10 +9 -3 -2 -1 +9 +4 +10"},
    {"a watcher in the kept types", "", "+0 +12 +10 +12 -2 +0 ~3"},
    {"a watcher past them", "", "+1 +2 +3 +4 +5 +6 +7 +8 +12 +0 -9 +12 -1 ~9"},
    {"watchers on an object destroyed whole", "", "+12 +0 +10 +12 +1 +2 +3 +4 +5 +6 +12 x"},
    {"a watcher on a template copy destroyed whole", "+0 +12 +11 +12", "+12 x"},
    {"a template copy, then changed", "+1 +2 +3 +4 +5", "-3 +3 +9 -1"},
    {"a long template copy", "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +11 +10", "-2 -8 ~1 +2"},
};

std::vector<int> kindsOf(const std::string& steps) {
  std::vector<int> kinds;
  std::istringstream words(steps);
  std::string word;
  while (words >> word) kinds.push_back(std::stoi(word.substr(1)));
  return kinds;
}

}  // namespace

TEST(ComponentLookup, EveryOrderOfAddingAndRemovingAnswersAsTheListInOrder) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<Seen> seen;  // outlives the engine, whose teardown removes the watchers left
    SceneFixture fx;
    std::vector<Entry> model{{kTransform, nullptr}};
    GameObject* o = &fx.object("o");
    if (*c.built) {
      const std::vector<int> built = kindsOf(c.built);
      Template tmpl{.name = "copy", .build = [&](GameObject& root) {
                      for (int kind : built) addKind(root, kind, &seen);
                    }};
      fx.engine.instantiate(tmpl);  // a first copy, so the second reserves what it took
      o = &fx.engine.instantiate(tmpl);
      ASSERT_EQ(o->components().size(), built.size() + 1);
      for (std::size_t i = 0; i < built.size(); ++i)
        model.push_back(Entry{built[i], o->components()[i + 1].get()});
    }
    model[0].component = &o->transform();
    expectLookups(*o, model);
    run(fx, *o, model, seen, c.steps);
  }
}
