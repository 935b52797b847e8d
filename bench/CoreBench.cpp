#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {
struct Spinner : Component {
  void update() override { transform().translate({0.001f, 0, 0}); }
};

// Stand-ins for the game's components on a cube: a few of them, the one looked for last.
struct Steer : Component {};
struct Health : Component {};
struct Score : Component {};

// 300 cubes, each with a transform, a box collider, a body and three components of its own.
struct LookupScene {
  LookupScene() : eng(settings()) {
    for (int i = 0; i < 300; ++i) {
      auto& c = eng.createObject("cube");
      c.addComponent<BoxCollider>();
      c.addComponent<Rigidbody>();
      c.addComponent<Steer>();
      c.addComponent<Health>();
      c.addComponent<Score>();
      cubes.push_back(&c);
    }
  }
  static EngineSettings settings() {
    EngineSettings s;
    s.seed = 1;
    return s;
  }
  Engine eng;
  std::vector<GameObject*> cubes;
};
}  // namespace

// getComponent as the game calls it in collision callbacks: a hit, a miss and a base class, per cube.
static void ComponentLookup300(benchmark::State& state) {
  LookupScene scene;
  for (auto _ : state) {
    int found = 0;
    for (GameObject* c : scene.cubes) {
      found += c->getComponent<Score>() != nullptr;
      found += c->getComponent<Spinner>() != nullptr;
      found += c->getComponent<Collider>() != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(ComponentLookup300);

// Baseline: the same lookups with a dynamic_cast per component tried.
static void ComponentLookup300DynamicCast(benchmark::State& state) {
  LookupScene scene;
  auto find = [](const GameObject& o, auto* none) {
    using T = std::remove_pointer_t<decltype(none)>;
    for (const auto& c : o.components())
      if (T* t = dynamic_cast<T*>(c.get())) return t;
    return none;
  };
  for (auto _ : state) {
    int found = 0;
    for (GameObject* c : scene.cubes) {
      found += find(*c, static_cast<Score*>(nullptr)) != nullptr;
      found += find(*c, static_cast<Spinner*>(nullptr)) != nullptr;
      found += find(*c, static_cast<Collider*>(nullptr)) != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(ComponentLookup300DynamicCast);

// A frame of the bare scene graph: seven moving roots with 300 children each, every cube's world
// position read once (what physics and rendering do), against a plain array walk of the same points.
static void FrameSceneGraph7x300(benchmark::State& state) {
  EngineSettings settings;
  settings.seed = 1;
  Engine eng(settings);
  std::vector<Transform*> cubes;
  for (int t = 0; t < 7; ++t) {
    auto& root = eng.createObject("team");
    root.addComponent<Spinner>();
    Transform* parent = &root.transform();
    for (int i = 0; i < 300; ++i) {
      auto& c = eng.createObject("cube", parent);
      c.transform().setLocalPosition({0.5f, 0, 0});
      cubes.push_back(&c.transform());
      if (i % 10 == 0) parent = &c.transform();
    }
  }
  for (auto _ : state) {
    eng.frame(1.0f / 60.0f);
    float sum = 0;
    for (Transform* t : cubes) sum += t->position().x;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(FrameSceneGraph7x300);

static void FrameBaselineArray7x300(benchmark::State& state) {
  std::vector<Vec3> pts(2100, Vec3(0.5f, 0, 0));
  std::vector<Vec3> roots(7, Vec3(0.0f));
  for (auto _ : state) {
    for (auto& r : roots) r.x += 0.001f;
    float sum = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) sum += roots[i / 300].x + pts[i].x;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(FrameBaselineArray7x300);
