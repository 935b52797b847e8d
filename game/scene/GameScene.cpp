#include "game/scene/GameScene.h"

#include "engine/core/Engine.h"

namespace game {

void registerGameScene() {
  engine::Engine::registerScene("Main", [](engine::Engine& engine) { engine.createObject("Main"); });
}

}  // namespace game
