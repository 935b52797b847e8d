#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

/// Early player cube: each enemy it touches brings out the next companion.
class PlayerManager : public engine::Component {
 public:
  PlayerManager() : Component(Callbacks::None) {}

  /// Companions, inactive at start, shown one by one.
  std::vector<engine::Ref<engine::GameObject>> Tsure;

  void onTriggerEnter(engine::Collider& col) override;

 private:
  int TsureNum = 0;
};

}  // namespace game
