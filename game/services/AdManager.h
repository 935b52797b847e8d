#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

/// Interstitial adverts between matches.
class AdManager : public engine::Component {
 public:
  AdManager() : Component(Callbacks::StartOnly) {}

  static inline engine::Ref<AdManager> instance;

  void awake() override;
  /// Counts one finished match.
  void checkInterstitial();
  int finishedMatches() const { return finishedMatches_; }

 private:
  int finishedMatches_ = 0;
};

}  // namespace game
