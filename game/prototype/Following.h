#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class GameObject;
class NavMeshAgent;
}  // namespace engine

namespace game {

/// Walks its object after another on the navigation mesh: it stops once closer than arrivedDistance
/// along the path and walks again once farther than followDistance, so it does not stutter at the edge
/// of the gap between them. The animator's "Speed" follows the walk.
class Following : public engine::Component {
 public:
  /// Scene values.
  engine::Ref<engine::GameObject> player;
  float arrivedDistance = 0.5f;
  float followDistance = 1.0f;

  /// Found on this object when first active.
  engine::Ref<engine::NavMeshAgent> agent;
  engine::Ref<engine::Animator> animator;

  void start() override;
  void update() override;
};

}  // namespace game
