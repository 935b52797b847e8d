/*
 * Turns the stick's position into a floor movement of the team root each frame, using the
 * Rigidbody's transform if there is one.
 */
#include "game/actors/JoystickPlayerController.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Joystick.h"

namespace game {

void JoystickPlayerController::awake() {
  rb = getComponent<engine::Rigidbody>();
}

void JoystickPlayerController::update() {
  if (!isActive || !joystick) return;
  float h = joystick->horizontal();
  float v = joystick->vertical();
  // Bends the direction toward the nearest axis: tan(moved) = tan(stick) * |tan(stick)|.
  float theta = std::atan2(v, h);
  // A stick at (0.6, 0.8) gives (0.36, 0.64). Normalising follows, so how far the stick is tilted
  // doesn't change the speed.
  engine::Vec3 d(h * std::fabs(std::cos(theta)), 0.0f, v * std::fabs(std::sin(theta)));
  engine::Transform& root = rb ? rb->transform() : transform();
  d = engine::normalizedOrZero(root.transformDirection(d));
  engine::Vec3 step = d * engine().time().deltaTime() * moveSpeed;
  root.translate(step, engine::Space::Self);
}

}  // namespace game
