#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Joystick;
class Transform;
}  // namespace engine

namespace game {

/// "DRAG TO MOVE" with a hand swinging over the stick's half of the screen, on a first start (no
/// finished match in the store yet) until the player first steers; never again once they have, nor
/// once a match has been finished.
class DragHint : public engine::Component {
 public:
  engine::Ref<engine::GameObject> hint;
  engine::Ref<engine::Transform> hand;
  engine::Ref<engine::Joystick> joystick;
  /// Canvas units the hand travels to each side, and its swings per second.
  float swing = 170.0f;
  float swingRate = 0.8f;
  /// Stick input longer than this counts as a drag (a tap that barely moves the knob does not).
  float dragThreshold = 0.3f;

  void update() override;
  bool steered() const { return steered_; }

 private:
  bool steered_ = false;
  float t_ = 0.0f;
};

}  // namespace game
