#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace game {

/// Screen-edge cursors pointing at the enemy masters.
class TargetCursorCtrl : public engine::Component {
 public:
  TargetCursorCtrl() : Component(false) {}
  void setTarget(std::vector<engine::Ref<engine::Transform>> targets) { targets_ = std::move(targets); }
  const std::vector<engine::Ref<engine::Transform>>& targets() const { return targets_; }

 private:
  std::vector<engine::Ref<engine::Transform>> targets_;
};

}  // namespace game
