#pragma once

#include "engine/core/Component.h"

namespace game {

/// DebugPanel helper: reports how many direct children its object has.
class CountChild : public engine::Component {
 public:
  CountChild() : Component(Callbacks::None) {}
  /// Editor command "ResetInspector".
  void resetInspector();
};

}  // namespace game
