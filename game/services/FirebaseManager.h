#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

/// Analytics: the rank of the first finished matches.
class FirebaseManager : public engine::Component {
 public:
  FirebaseManager() : Component(Callbacks::StartOnly) {}

  static inline engine::Ref<FirebaseManager> Instance;

  void awake() override;
  void logRank(int rank);
  /// Every rank reported since start, in order.
  const std::vector<int>& reportedRanks() const { return reportedRanks_; }

 private:
  std::vector<int> reportedRanks_;
};

}  // namespace game
