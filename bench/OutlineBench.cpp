/*
 * Measures what outlines cost in a match HUD by building the meshes of the same graphics with the
 * outline components enabled and disabled. Both benchmarks share one routine, which sets up the
 * HUD before timing starts and then calls buildMesh directly, so no engine frame is timed.
 */
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "game/match/ActorManager.h"
#include "game/prototype/GameManager.h"
#include "game/scene/GameScene.h"
#include "game/services/CircleOutline.h"
#include "support/TempDir.h"

namespace {

// The game scene's HUD in a match (countdown, scoreboard rows, a kill counter), where every outlined
// label rebuilds its copies each drawn frame.
struct MatchHud {
  // Declared before the engine, which takes its path: members are built in this order and
  // destroyed in reverse, so the directory outlives the engine.
  testing_support::TempDir dir;
  engine::Engine engine{engine::EngineSettings{.seed = 3, .dataDir = dir.path(), .headless = true}};

  explicit MatchHud(bool outlines) {
    game::registerGameScene();
    engine.loadScene("Main");
    engine.frame(1.0f / 60.0f);
    game::GameManager::instance->GameEndFlag = true;
    game::ActorManager& am = *game::ActorManager::Instance;
    am.mobCount = 0;
    am.startGame();
    am.killCountPanel->setActive(true);
    am.updateScore();
    engine.frame(1.0f / 60.0f);
    for (engine::Graphic* g : engine.system<engine::UISystem>().drawOrder())
      for (auto* o : g->gameObject().getComponents<game::CircleOutline>()) o->setEnabled(outlines);
  }
};

void buildMeshes(benchmark::State& state, bool outlines) {
  MatchHud hud(outlines);
  auto graphics = hud.engine.system<engine::UISystem>().drawOrder();
  std::size_t vertices = 0;
  for (auto _ : state) {
    // Reset each pass, so the counter reports one pass's vertices, not a sum that grows with the
    // iteration count.
    vertices = 0;
    for (engine::Graphic* g : graphics) vertices += g->buildMesh().size();
    // Keeps the compiler from discarding the total as unused.
    benchmark::DoNotOptimize(vertices);
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}

}  // namespace

// The baseline: the same HUD with its outlines switched off.
static void HudMeshesPlain(benchmark::State& state) {
  buildMeshes(state, false);
}
BENCHMARK(HudMeshesPlain);

static void HudMeshesOutlined(benchmark::State& state) {
  buildMeshes(state, true);
}
BENCHMARK(HudMeshesOutlined);
