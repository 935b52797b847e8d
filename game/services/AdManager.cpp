#include "game/services/AdManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Singleton.h"

namespace game {

void AdManager::awake() {
  if (!engine::claimSingleton(instance, *this, engine::DuplicateRemoval::Component)) return;
}

void AdManager::checkInterstitial() {
  ++finishedMatches_;
}

}  // namespace game
