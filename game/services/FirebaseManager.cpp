/*
 * Forwards ranks and level ends to the analytics system and writes each to the log as well. The
 * object is kept across scene loads, so Instance stays valid from one scene to the next. logRank
 * and reportedRanks share a text format: the event name and the "rank" prefix must change in both
 * together.
 */
#include "game/services/FirebaseManager.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/platform/services/Analytics.h"

namespace game {

void FirebaseManager::awake() {
  engine::claimSingleton(Instance, *this, engine::DuplicateRemoval::Object);
  // The duplicate too: its removal is already queued, and it must not go with the scene before that.
  gameObject().keepAcrossLoads();
}

void FirebaseManager::logRank(int rank) {
  std::string n = std::to_string(rank);
  engine().system<engine::Analytics>().logEvent("Event_Rank", "Param_Rank_" + n, "rank" + n);
  engine::Log::info("rank:" + n);
}

void FirebaseManager::logDayCount(int days, int stageCount) {
  std::string d = std::to_string(days);
  std::string c = std::to_string(stageCount);
  engine().system<engine::Analytics>().logEvent(engine::Analytics::kEventLevelEnd,
                                                engine::Analytics::kParameterLevelName,
                                                "Day" + d + " stage count:" + c);
  engine::Log::info("log days:" + d + " stageCount:" + c);
}

std::vector<int> FirebaseManager::reportedRanks() const {
  std::vector<int> out;
  // Skips the four letters of the prefix, so "rank3" gives 3; stoi relies on the digits that
  // logRank puts after them.
  for (const auto& e : engine().system<engine::Analytics>().sent())
    if (e.name == "Event_Rank" && e.value.rfind("rank", 0) == 0) out.push_back(std::stoi(e.value.substr(4)));
  return out;
}

}  // namespace game
