#include "game/services/AdManager.h"

#include "engine/core/Engine.h"

namespace game {

void AdManager::awake() {
  if (instance && instance.get() != this) {
    destroy(gameObject());
    return;
  }
  instance = this;
}

void AdManager::checkInterstitial() {
  ++finishedMatches_;
}

}  // namespace game
