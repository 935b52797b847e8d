#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Joystick;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

/// Slides the team root across the floor at a fixed speed in the joystick's direction.
class JoystickPlayerController : public engine::Component {
 public:
  engine::Ref<engine::Joystick> joystick;
  /// The camera rig that follows the player; the match controller moves it, this component never does.
  engine::Ref<engine::Transform> vcamPlayer;
  bool isActive = true;

  void awake() override;
  void update() override;

 private:
  // The inspector edits the scene values kept here.
  friend class DebugSheets;
  float moveSpeed = 5.0f;
  engine::Ref<engine::Rigidbody> rb;
};

}  // namespace game
