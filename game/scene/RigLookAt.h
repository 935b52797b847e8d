#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

/// On a camera rig inside a team: keeps the rig aimed at the team root (a little ahead of it), so the
/// team stays in the middle of the view however high the rig rises with the team's size.
class RigLookAt : public engine::Component {
 public:
  engine::Vec3 aheadOfRoot{0, 0, 1.5f};

  void lateUpdate() override;
};

}  // namespace game
