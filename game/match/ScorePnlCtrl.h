#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

/// One scoreboard row.
class ScorePnlCtrl : public engine::Component {
 public:
  ScorePnlCtrl() : Component(Callbacks::None) {}

  engine::Ref<engine::Image> bgImg;
  engine::Ref<engine::Text> scoreText;

  void showPnl();
  void hidePnl();
  /// reverse: the player's highlight (white text on the team colour).
  void setScore(int score, const std::string& name, engine::Color color, bool reverse);
};

}  // namespace game
