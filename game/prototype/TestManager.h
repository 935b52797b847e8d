#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

/// Left from the prototype: holds a list of companions that nothing reads.
class TestManager : public engine::Component {
 public:
  TestManager();

  std::vector<engine::Ref<engine::GameObject>> TsureHuman;
};

}  // namespace game
