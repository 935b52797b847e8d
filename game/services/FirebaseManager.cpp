#include "game/services/FirebaseManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"

namespace game {

void FirebaseManager::awake() {
  if (!engine::claimSingleton(Instance, *this, engine::DuplicateRemoval::Object)) return;
}

void FirebaseManager::logRank(int rank) {
  reportedRanks_.push_back(rank);
  engine::Log::info("rank:" + std::to_string(rank));
}

}  // namespace game
