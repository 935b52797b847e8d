#pragma once

#include "engine/core/Component.h"

namespace game {

/// Turns its object's mesh inside out and collides with it that way: a room whose walls face inward.
class ReverseCollider : public engine::Component {
 public:
  ReverseCollider() : Component(Callbacks::StartOnly) {}

  bool removeExistingColliders = true;

  void start() override;
  /// Removes the object's colliders at once when asked, reverses the triangle list of the object's own
  /// copy of its mesh (others sharing the mesh keep theirs) and adds a mesh collider of it.
  void CreateInvertedMeshCollider();
};

}  // namespace game
