#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

/// A "YOU" tag floating over the player's master while a match runs, so a new player knows at once
/// which of seven teams to steer. Its object (a UI label) is shown and hidden through `label`.
class YouMarker : public engine::Component {
 public:
  engine::Ref<engine::GameObject> label;
  /// World units above the master's centre.
  float height = 2.4f;

  void lateUpdate() override;
};

}  // namespace game
