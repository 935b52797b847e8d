#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Joystick;
}

namespace game {

/// On the prototype scene's player: the joystick sets its body's velocity across the floor, so the room's
/// walls and the obstacles hold it back. With no hand on the stick it walks a loop of points, so an
/// unattended run shows the follower, the mobs and the enemies at work.
class PrototypeSteering : public engine::Component {
 public:
  engine::Ref<engine::Joystick> joystick;
  float moveSpeed = 4.0f;
  std::vector<engine::Vec3> loop;

  void update() override;

 private:
  engine::Vec3 loopDirection();

  std::size_t next_ = 0;
};

}  // namespace game
