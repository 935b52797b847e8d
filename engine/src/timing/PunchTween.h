#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "timing/TweenCore.h"

namespace engine {
class Transform;
}

namespace engine::detail {

/// DOTween's punch: swings from the start towards punch, back past the start (by elasticity), and so on
/// with a shrinking reach, one eased leg per swing, ending on the start. vibrato * duration legs, at least
/// two; later legs last longer.
class PunchTween final : public TweenCore {
 public:
  PunchTween(Transform& target, Vec3 punch, float duration, int vibrato, float elasticity);

 private:
  void begin() override;
  void apply(float t, bool callbacks) override;

  Vec3 start_{0.0f};
  std::vector<Vec3> offsets_;   // where each leg ends, relative to the start
  std::vector<float> legEnds_;  // in seconds from the start
};

}  // namespace engine::detail
