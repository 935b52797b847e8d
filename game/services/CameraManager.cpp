#include "game/services/CameraManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Singleton.h"
#include "engine/platform/Screen.h"

namespace game {

void CameraManager::awake() {
  if (!engine::claimSingleton(Instance, *this, engine::DuplicateRemoval::Object)) return;
}

float CameraManager::Rate() const {
  auto& screen = engine().system<engine::Screen>();
  return screen.width() > 0 ? static_cast<float>(screen.height()) / static_cast<float>(screen.width()) : 0.0f;
}

}  // namespace game
