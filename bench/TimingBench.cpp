#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/timing/Routine.h"
#include "engine/timing/Streams.h"
#include "engine/timing/Tween.h"

using namespace engine;

namespace {
struct Owner : Component {
  Owner() : Component(Callbacks::None) {}
};

Routine forever(int* counter) {
  for (;;) {
    ++*counter;
    co_await nextFrame();
  }
}
}  // namespace

// A frame with 500 running tweens (a move and a punch on each of 250 cubes, kept running by restarting
// them as they end): the tweens phase should stay small next to the scene graph.
static void FrameTweens500(benchmark::State& state) {
  EngineSettings settings;
  settings.seed = 1;
  Engine eng(settings);
  std::vector<Transform*> cubes;
  for (int i = 0; i < 250; ++i) cubes.push_back(&eng.createObject("cube").transform());
  std::vector<TweenHandle> moves(cubes.size()), punches(cubes.size());
  float to = 1.0f;
  for (auto _ : state) {
    for (std::size_t i = 0; i < cubes.size(); ++i) {
      if (!moves[i].isActive()) moves[i] = Tween::localMoveX(*cubes[i], to, 2.0f);
      if (!punches[i].isActive()) punches[i] = Tween::punchPosition(*cubes[i], {0, 0.2f, 0}, 0.5f);
    }
    to = -to;
    eng.frame(1.0f / 60.0f);
  }
}
BENCHMARK(FrameTweens500);

// A frame with 500 routines waiting a frame each and 100 per-frame stream subscribers.
static void FrameRoutines500Streams100(benchmark::State& state) {
  EngineSettings settings;
  settings.seed = 1;
  Engine eng(settings);
  auto& owner = eng.createObject("owner").addComponent<Owner>();
  int counter = 0;
  for (int i = 0; i < 500; ++i) startRoutine(owner, forever(&counter));
  for (int i = 0; i < 100; ++i) Streams::everyUpdate(eng).subscribe([&](const Unit&) { ++counter; });
  for (auto _ : state) eng.frame(1.0f / 60.0f);
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(FrameRoutines500Streams100);
