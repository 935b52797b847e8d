/*
 * Moves its own Transform towards a rig's, easing position and rotation separately and adding an
 * offset to the position. applied_ remembers the offset in the current position. Without a rig
 * nothing moves.
 */
#include "engine/render/CameraFollow.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "render/RendererRegistry.h"

namespace engine {

void CameraFollow::setRig(Transform* rig, bool snap) {
  rig_ = rig;
  if (snap) snapToRig();
}

void CameraFollow::snapToRig() {
  Transform* rig = rig_.get();
  if (!rig) return;
  applied_ = offset_;
  transform().setPosition(rig->position() + applied_);
  transform().setRotation(rig->rotation());
}

void CameraFollow::follow(float dt) {
  Transform* rig = rig_.get();
  if (!rig) return;
  // 1 - exp(-k dt) per frame compounds to the same approach over time at any frame rate.
  auto step = [dt](float sharpness) { return sharpness <= 0.0f ? 1.0f : 1.0f - std::exp(-sharpness * dt); };
  Transform& t = transform();
  // Last frame's offset is taken out before easing, so the offset itself acts at once. With
  // position 5, applied 1, rig 10, step 0.5 and a new offset of 3, 4 eases to 7 and the result is
  // 10.
  Vec3 eased = glm::mix(t.position() - applied_, rig->position(), step(s_.positionSharpness));
  applied_ = offset_;
  t.setPosition(eased + applied_);
  t.setRotation(glm::normalize(glm::slerp(t.rotation(), rig->rotation(), step(s_.rotationSharpness))));
}

void CameraFollow::onEnable() {
  Renderer& r = engine().system<Renderer>();
  RendererRegistry::add(r, *this, &CameraFollow::slot_);
}

void CameraFollow::onDisable() {
  Renderer& r = engine().system<Renderer>();
  RendererRegistry::remove(r, *this, &CameraFollow::slot_);
}

}  // namespace engine
