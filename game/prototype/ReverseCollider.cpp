#include "game/prototype/ReverseCollider.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void ReverseCollider::start() {
  CreateInvertedMeshCollider();
}

void ReverseCollider::CreateInvertedMeshCollider() {
  if (removeExistingColliders)
    for (engine::Collider* c : gameObject().getComponents<engine::Collider>()) engine().destroyImmediate(*c);
  auto* renderer = getComponent<engine::MeshRenderer>();
  if (!renderer) return;
  // The whole list reversed: every triangle's winding turns around, so its front faces the other way.
  const auto& mesh = renderer->ownMesh();
  std::reverse(mesh->indices.begin(), mesh->indices.end());
  gameObject().addComponent<engine::MeshCollider>(mesh);
}

}  // namespace game
