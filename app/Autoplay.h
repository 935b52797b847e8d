#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace app {

/// A simple bot for unattended runs: presses start and back-to-title, spends its coins on skins
/// whenever the title's badge says a draw is affordable, and steers the player's team
/// through the on-screen joystick like a thumb would: toward near mobs, away from bigger teams, clear
/// of the closing walls.
class Autoplay : public engine::Component {
 public:
  void update() override;

 private:
  void pressButtons();
  /// A press and release of a finger at the middle of target's rectangle, for the next input phase.
  void tap(engine::Component& target);
  engine::Vec2 chooseDirection();
  void steer(engine::Vec2 direction);

  float buttonTimer_ = 0.0f;
  float thinkTimer_ = 0.0f;
  engine::Vec2 direction_{0.0f};
  bool fingerDown_ = false;
};

}  // namespace app
