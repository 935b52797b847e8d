/*
 * Saves the scroll view's position in begin(), then on each apply() eases the progress and writes
 * back the blend of start and target.
 */
#include "timing/ScrollTween.h"

#include "engine/ui/ScrollRect.h"

namespace engine::detail {

ScrollTween::ScrollTween(ScrollRect& target, float to, float duration)
    : TweenCore(&target, duration), to_(to) {}

void ScrollTween::begin() {
  from_ = static_cast<ScrollRect*>(target())->horizontalNormalizedPosition();
}

void ScrollTween::apply(float t, bool /*callbacks*/) {
  static_cast<ScrollRect*>(target())->setHorizontalNormalizedPosition(
      mixExact(from_, to_, evaluate(ease, t)));
}

}  // namespace engine::detail
