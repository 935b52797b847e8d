#pragma once

#include "engine/core/Math.h"
#include "timing/TweenCore.h"

namespace engine {
class Transform;
}

namespace engine::detail {

/// Moves or scales a transform, on one axis (the others left as they are each frame) or on all three.
class TransformTween final : public TweenCore {
 public:
  enum class Channel { LocalPosition, Position, LocalScale };
  static constexpr int kAllAxes = -1;

  TransformTween(Transform& target, Channel channel, int axis, Vec3 to, float duration);

 private:
  void begin() override;
  void apply(float t, bool callbacks) override;
  Vec3 read(const Transform& t) const;
  void write(Transform& t, Vec3 v) const;

  Channel channel_;
  int axis_;
  Vec3 from_{0.0f};
  Vec3 to_;
};

}  // namespace engine::detail
