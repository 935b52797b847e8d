#pragma once

#include "engine/core/Component.h"

namespace game {

/// Early enemy cube: gone (at the end of the frame) once the player touches it.
class EnemyManager : public engine::Component {
 public:
  EnemyManager() : Component(Callbacks::None) {}

  void onTriggerEnter(engine::Collider& col) override;
};

}  // namespace game
