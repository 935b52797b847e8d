/*
 * Swings the object to and fro about its vertical axis along a sine of elapsed time.
 */
#include "game/scene/Turntable.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace game {

void Turntable::update() {
  // Wrapping at a full period keeps time_ small without a jump, since the sine repeats there.
  time_ = std::fmod(time_ + engine().time().deltaTime(), periodSeconds);
  float yaw = amplitudeDegrees * std::sin(time_ / periodSeconds * 6.2831853f);
  transform().setLocalRotation(engine::eulerDegrees({0, yaw, 0}));
}

}  // namespace game
