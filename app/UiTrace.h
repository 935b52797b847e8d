#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/platform/Screen.h"

namespace app {

/// Logs what a script that drives the game's window as a player needs to know: the places of the open
/// screen's buttons (and, in a match, of the stick's area) in window points from the window's top-left
/// corner, once they hold still:
///   buttons title: start=120,520,240,70 skins=150,610,160,52
/// Scripts ask the game for the places instead of keeping pixels of their own, so a new layout does
/// not break them.
class UiTrace : public engine::Component {
 public:
  /// How long the buttons must stay put before they are logged (panels slide and grow in).
  static constexpr float kSettleSeconds = 0.3f;
  /// Staying put: no button's centre strays further than this part of the window's larger side. A
  /// button that only breathes (grows and shrinks about its centre) or bobs a little counts as still;
  /// a press at its centre hits it all the same.
  static constexpr float kStillFraction = 0.01f;

  /// Subscribed at creation: the title opens in the first frame, before any start.
  void awake() override;
  void lateUpdate() override;

 private:
  struct Spot {
    std::string role;
    engine::Rect place;  // window points, y down from the top
  };
  /// The buttons of the open screen that are shown and can be pressed.
  std::vector<Spot> spots();
  engine::Vec2 toWindow(engine::Vec2 framePixel);
  bool near(const std::vector<Spot>& a, const std::vector<Spot>& b) const;

  std::string screen_;
  std::vector<Spot> anchor_;  // where the buttons were when they last moved
  std::vector<Spot> logged_;
  bool hasLogged_ = false;
  float still_ = 0.0f;
  float tolerance_ = 0.0f;
};

}  // namespace app
