#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

/// Warns before the walls move: a banner in the seconds before the first step, and the walls blinking
/// in the second before every step, so a closing wall never comes as a surprise.
class WallWarning : public engine::Component {
 public:
  engine::Ref<engine::GameObject> banner;
  float bannerSeconds = 4.0f;
  float blinkSeconds = 1.0f;
  /// Blinks per second while the walls warn.
  float blinkRate = 6.0f;

  void lateUpdate() override;
  void onDisable() override;

 private:
  bool blinking_ = false;
};

}  // namespace game
