#include "game/scene/PrototypeSteering.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Joystick.h"

namespace game {

namespace {
// Close enough to a loop point to head for the next one.
constexpr float kReached = 0.3f;
}  // namespace

void PrototypeSteering::update() {
  auto* body = getComponent<engine::Rigidbody>();
  if (!body) return;
  engine::Vec2 stick = joystick ? joystick->direction() : engine::Vec2(0.0f);
  engine::Vec3 dir = glm::length(stick) > 0.01f ? engine::Vec3(stick.x, 0.0f, stick.y) : loopDirection();
  // Across the floor only: gravity keeps the fall.
  engine::Vec3 v = body->velocity();
  body->setVelocity({dir.x * moveSpeed, v.y, dir.z * moveSpeed});
}

engine::Vec3 PrototypeSteering::loopDirection() {
  if (loop.empty()) return engine::Vec3(0.0f);
  engine::Vec3 to = loop[next_] - transform().position();
  to.y = 0.0f;
  if (glm::length(to) < kReached) {
    next_ = (next_ + 1) % loop.size();
    to = loop[next_] - transform().position();
    to.y = 0.0f;
  }
  return engine::normalizedOrZero(to);
}

}  // namespace game
