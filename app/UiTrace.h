#pragma once

#include <string>

#include "engine/core/Component.h"

namespace app {

/// Logs what a script that drives the game's window as a player needs to know: each screen as it
/// opens, then the places of that screen's buttons (and, in a match, of the stick's area) in window
/// points from the window's top-left corner, once they have held still for a moment:
///   buttons title: start=120,520,240,70 skins=150,610,160,52
/// Scripts ask the game for the places instead of keeping pixels of their own, so a new layout does
/// not break them.
class UiTrace : public engine::Component {
 public:
  /// How long the places must stay the same before they are logged (panels slide and grow in).
  static constexpr float kSettleSeconds = 0.3f;

  /// Subscribed at creation: the title opens in the first frame, before any start.
  void awake() override;
  void lateUpdate() override;

 private:
  /// "role=x,y,w,h" for each button of the open screen that is shown and can be pressed; empty when
  /// there is none.
  std::string places() const;

  std::string screen_;
  std::string pending_;
  std::string logged_;
  float still_ = 0.0f;
};

}  // namespace app
