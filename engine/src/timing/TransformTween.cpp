/*
 * Animates one channel of a transform from the value found at the first run to a fixed end; the
 * base clock calls begin once, then apply with linear progress, which is eased before mixing.
 */
#include "timing/TransformTween.h"

#include "engine/core/GameObject.h"  // brings Transform, which needs GameObject complete

namespace engine::detail {

TransformTween::TransformTween(Transform& target, Channel channel, int axis, Vec3 to, float duration)
    : TweenCore(&target, duration), channel_(channel), axis_(axis), to_(to) {}

Vec3 TransformTween::read(const Transform& t) const {
  switch (channel_) {
    case Channel::LocalPosition:
      return t.localPosition();
    case Channel::Position:
      return t.position();
    case Channel::LocalScale:
      return t.localScale();
  }
  return Vec3(0.0f);
}

void TransformTween::write(Transform& t, Vec3 v) const {
  switch (channel_) {
    case Channel::LocalPosition:
      t.setLocalPosition(v);
      break;
    case Channel::Position:
      t.setPosition(v);
      break;
    case Channel::LocalScale:
      t.setLocalScale(v);
      break;
  }
}

void TransformTween::begin() {
  // Read only once any delay is over, so changes made while waiting count. The target is not null
  // here: seek checks it before calling begin or apply.
  from_ = read(*static_cast<Transform*>(target()));
}

void TransformTween::apply(float t, bool /*callbacks*/) {
  auto& transform = *static_cast<Transform*>(target());
  float e = evaluate(ease, t);
  if (axis_ == kAllAxes) {
    write(transform, {mixExact(from_.x, to_.x, e), mixExact(from_.y, to_.y, e), mixExact(from_.z, to_.z, e)});
    return;
  }
  // Read afresh so that the other two axes keep what others wrote: an x tween and a y tween can
  // share one transform.
  Vec3 v = read(transform);
  v[axis_] = mixExact(from_[axis_], to_[axis_], e);
  write(transform, v);
}

}  // namespace engine::detail
