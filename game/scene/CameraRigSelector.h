#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace game {

/// On the main camera: follows the player's rig while a player team exists, the title's rig otherwise.
/// In a match it frames the team above the screen's middle (the thumb and its stick cover the lower
/// part) and gives the camera a short shake when the player destroys a team.
class CameraRigSelector : public engine::Component {
 public:
  engine::Ref<engine::Transform> titleRig;
  /// How far above the screen's centre the team sits, as a share of the screen's height.
  float framingRaise = 0.12f;
  /// The kill shake: its size in world units, its length in seconds.
  float shakeSize = 0.35f;
  float shakeSeconds = 0.3f;

  void lateUpdate() override;

 private:
  engine::Ref<engine::Transform> current_;
  float raise_ = 0.0f;
  float shakeLeft_ = 0.0f;
  int kills_ = 0;
};

}  // namespace game
