#pragma once

#include <functional>
#include <utility>

#include "engine/core/Engine.h"
#include "game/match/ActorManager.h"
#include "game/scene/GameScene.h"
#include "support/SceneFixture.h"

namespace testing_support {

/// The real game scene "Main", headless, seeded, after its first frame (the title is up).
struct GameFixture : SceneFixture {
  explicit GameFixture(std::uint64_t seed = 1, bool firstFrame = true) : SceneFixture(seed) {
    game::registerGameScene();
    engine.loadScene("Main");
    if (firstFrame) frame();
  }
  game::ActorManager& am() { return *game::ActorManager::Instance; }

  /// Runs fn inside the next frame's updates, as game code calls it, then finishes that frame.
  void duringNextFrame(std::function<void()> fn) {
    struct Once : engine::Component {
      std::function<void()> fn;
      void update() override {
        if (fn) std::exchange(fn, nullptr)();
        engine().destroy(gameObject());
      }
    };
    auto& holder = object("DuringNextFrame");
    holder.addComponent<Once>().fn = std::move(fn);
    frame();
  }
};

}  // namespace testing_support
