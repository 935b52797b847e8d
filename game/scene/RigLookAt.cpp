/*
 * Turns the rig in world space toward a point offset from its parent's position.
 */
#include "game/scene/RigLookAt.h"

#include "engine/core/GameObject.h"

namespace game {

void RigLookAt::lateUpdate() {
  engine::Transform* root = transform().parent();
  if (!root) return;
  engine::Vec3 to = root->position() + aheadOfRoot - transform().position();
  // Too short to normalize, so the rotation stays.
  if (glm::length(to) < 0.001f) return;
  transform().setRotation(glm::quatLookAtLH(glm::normalize(to), engine::Vec3(0, 1, 0)));
}

}  // namespace game
