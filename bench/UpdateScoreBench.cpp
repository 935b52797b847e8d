#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/actors/GetAllChildren.h"
#include "game/match/ActorManager.h"
#include "game/prototype/GameManager.h"
#include "game/scene/GameScene.h"
#include "support/TempDir.h"

using namespace game;

namespace {

// The game scene in a match of seven teams of 300 cubes each, grown as trees the way contacts grow them
// (every tenth recruit hangs below the previous one, the rest below the master).
struct SevenTeams {
  testing_support::TempDir dir;
  engine::Engine engine{engine::EngineSettings{.seed = 3, .dataDir = dir.path(), .headless = true}};

  SevenTeams() {
    registerGameScene();
    engine.loadScene("Main");
    engine.frame(1.0f / 60.0f);
    ActorManager& am = *ActorManager::Instance;
    GameManager::instance->GameEndFlag = true;
    am.mobCount = 0;
    am.startGame();
    engine.frame(1.0f / 60.0f);
    for (auto& a : am.allActor) grow(*a, 300 - a->ChildCount());
    engine.frame(1.0f / 60.0f);
  }

  void grow(ActorBase& team, int n) {
    ActorManager& am = *ActorManager::Instance;
    CubeController* parent = team.master->getComponent<CubeController>();
    engine::Vec3 base = team.transform().position();
    for (int i = 0; i < n; ++i) {
      engine::Vec3 at = base + engine::Vec3(0.5f * static_cast<float>(i % 20) - 5, 0,
                                            0.5f * static_cast<float>(i / 20) + 1);
      auto* mob =
          engine.instantiate<CubeController>(am.mobPrefab, at, engine::kIdentityRotation, am.MobParent.get());
      mob->teamID = -1;
      parent->addFriend(*mob);
      if (i % 10 == 9) parent = mob;
    }
  }
};

}  // namespace

// One scoreboard redraw with its side effects (the 0.3 sky-mob attempt, the camera tween).
static void UpdateScore7x300(benchmark::State& state) {
  SevenTeams scene;
  ActorManager& am = *ActorManager::Instance;
  int calls = 0;
  for (auto _ : state) {
    am.updateScore();
    // Sky mobs and camera tweens pile up with the calls; a frame now and then keeps them at a match's level.
    if (++calls % 64 == 0) {
      state.PauseTiming();
      scene.engine.frame(1.0f / 60.0f);
      for (int i = am.MobParent->childCount() - 1; i >= 0; --i)
        scene.engine.destroyImmediate(am.MobParent->getChild(i).gameObject());
      state.ResumeTiming();
    }
  }
  state.counters["team_size"] = am.playerActor->ChildCount();
}
BENCHMARK(UpdateScore7x300);

// The baseline: listing the seven teams once with GetAllChildren::GetAll.
static void ListSevenTeams7x300(benchmark::State& state) {
  SevenTeams scene;
  ActorManager& am = *ActorManager::Instance;
  for (auto _ : state) {
    std::size_t total = 0;
    for (auto& a : am.allActor) total += GetAllChildren::GetAll(*a->master).size();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(ListSevenTeams7x300);
