#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/debug/DebugPanel.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

struct Drift : Component {
  float phase = 0;
  void update() override {
    phase += engine().time().deltaTime();
    transform().setPosition({std::sin(phase) * 2.0f, 0, std::cos(phase) * 2.0f});
  }
};

/// 3000 cubes in 8 materials under 8 moving team roots, spread over what a phone camera sees from
/// behind and above, as in a crowded match.
struct CubeField {
  testing_support::TempDir dir;
  Engine eng{EngineSettings{.seed = 1, .dataDir = dir.path(), .headless = true}};

  CubeField() {
    auto& cam = eng.createObject("camera");
    cam.transform().setPosition({0, 40, -45});
    cam.transform().setRotation(glm::quatLookAtLH(glm::normalize(Vec3(0, -40, 45)), Vec3(0, 1, 0)));
    cam.addComponent<Camera>();
    for (int m = 0; m < 8; ++m) {
      auto material = Material::create({.color = {0.2f + 0.1f * float(m), 0.6f, 0.4f, 1}});
      auto& team = eng.createObject("team");
      team.addComponent<Drift>().phase = float(m);
      for (int i = 0; i < 375; ++i) {
        auto& c = eng.createObject("cube", &team.transform());
        int k = m * 375 + i;
        c.transform().setLocalPosition({float(k % 50) * 0.8f - 20.0f, 0.25f, float(k / 50) * 0.8f - 24.0f});
        c.transform().setLocalScale(Vec3(0.5f));
        c.addComponent<MeshRenderer>(nullptr, material);
      }
    }
  }

  void report(benchmark::State& state, double drawCalls, double cpuMs, double instances) {
    state.counters["draw_calls"] = benchmark::Counter(drawCalls, benchmark::Counter::kAvgIterations);
    state.counters["render_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["instances"] = benchmark::Counter(instances, benchmark::Counter::kAvgIterations);
  }
};

}  // namespace

// A full frame on the GPU (offscreen, phone size, llvmpipe here), waiting for the GPU to finish.
// Arg 0: the frame alone (the baseline); 1: with the debug inspector hidden, which must cost nothing;
// 2: with it shown over the frame.
static void Render3000Cubes(benchmark::State& state) {
  CubeField field;
  auto& window = field.eng.system<Window>();
  if (!window.open({.device = "phone", .visible = false, .samples = 0})) {
    state.SkipWithError(("no GL context: " + window.error()).c_str());
    return;
  }
  Renderer& renderer = field.eng.system<Renderer>();
  if (state.range(0) > 0) field.eng.system<DebugPanel>().setVisible(state.range(0) == 2);
  double drawCalls = 0, cpuMs = 0, instances = 0;
  for (auto _ : state) {
    field.eng.frame(1.0f / 60.0f);
    window.finish();
    drawCalls += renderer.stats().drawCalls;
    cpuMs += renderer.stats().cpuMs;
    instances += renderer.stats().instances;
  }
  field.report(state, drawCalls, cpuMs, instances);
}
BENCHMARK(Render3000Cubes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same frame headless: updates, culling and batching, no GPU.
static void Cull3000CubesHeadless(benchmark::State& state) {
  CubeField field;
  Renderer& renderer = field.eng.system<Renderer>();
  double drawCalls = 0, cpuMs = 0, instances = 0;
  for (auto _ : state) {
    field.eng.frame(1.0f / 60.0f);
    drawCalls += renderer.stats().drawCalls;
    cpuMs += renderer.stats().cpuMs;
    instances += renderer.stats().instances;
  }
  field.report(state, drawCalls, cpuMs, instances);
}
BENCHMARK(Cull3000CubesHeadless)->Unit(benchmark::kMillisecond);
