#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {
struct Spinner : Component {
  void update() override { transform().translate({0.001f, 0, 0}); }
};
}  // namespace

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
