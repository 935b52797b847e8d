#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

/// Sends the game's analytics events. Lives for the whole run: a reloaded scene's copy removes itself.
class FirebaseManager : public engine::Component {
 public:
  FirebaseManager() : Component(Callbacks::StartOnly) {}

  static inline engine::Ref<FirebaseManager> Instance;

  void awake() override;
  /// "Event_Rank" with Param_Rank_N = "rankN".
  void logRank(int rank);
  /// The level-end event, its level name "Day{days} stage count:{stageCount}".
  void logDayCount(int days, int stageCount);
  /// The ranks sent so far, read back from the analytics layer (diagnostics and tests).
  std::vector<int> reportedRanks() const;
};

}  // namespace game
