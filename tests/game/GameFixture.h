#pragma once

#include <functional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Screen.h"
#include "game/match/ActorManager.h"
#include "game/scene/GameScene.h"
#include "support/SceneFixture.h"

namespace testing_support {

/// The real game scene "Main", headless, seeded, after its first frame (the title is up).
struct GameFixture : SceneFixture {
  explicit GameFixture(std::uint64_t seed = 1, bool firstFrame = true) : SceneFixture(seed) {
    load(firstFrame);
  }
  /// The same on a screen of this size, all of it safe, set before the scene measures it.
  GameFixture(int screenWidth, int screenHeight, std::uint64_t seed = 1) : SceneFixture(seed) {
    engine.system<engine::Screen>().setSize(screenWidth, screenHeight);
    load(true);
  }
  /// The same on an emulated device, safe area included.
  explicit GameFixture(const engine::DeviceProfile& device, std::uint64_t seed = 1) : SceneFixture(seed) {
    device.applyTo(engine.system<engine::Screen>());
    load(true);
  }
  void load(bool firstFrame) {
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
