#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace game {

/// On the main camera: follows the player's rig while a player team exists, the title's rig otherwise.
class CameraRigSelector : public engine::Component {
 public:
  engine::Ref<engine::Transform> titleRig;

  void lateUpdate() override;

 private:
  engine::Ref<engine::Transform> current_;
};

}  // namespace game
