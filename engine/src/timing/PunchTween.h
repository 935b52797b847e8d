#pragma once

#include <functional>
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
  /// Punches the target's local position.
  PunchTween(Transform& target, Vec3 punch, float duration, int vibrato, float elasticity);
  /// Hands the offset from the start to setter instead; the target is only what the tween dies with.
  PunchTween(Object& target, Vec3 punch, float duration, int vibrato, float elasticity,
             std::function<void(Vec3)> setter);

 private:
  void begin() override;
  void apply(float t, bool callbacks) override;

  /// The offset from the start at linear progress t below 1.
  Vec3 offsetAt(float t) const;
  void buildLegs(Vec3 punch, float duration, int vibrato, float elasticity);

  std::function<void(Vec3)> setter_;  // none: the target's local position
  Vec3 start_{0.0f};
  std::vector<Vec3> offsets_;   // where each leg ends, relative to the start
  std::vector<float> legEnds_;  // in seconds from the start
};

}  // namespace engine::detail
