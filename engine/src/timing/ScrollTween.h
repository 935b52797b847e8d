#pragma once

#include "timing/TweenCore.h"

namespace engine {
class ScrollRect;
}

namespace engine::detail {

/// Glides a scroll view's horizontal normalised position from where it is at the first run.
class ScrollTween final : public TweenCore {
 public:
  ScrollTween(ScrollRect& target, float to, float duration);

 private:
  void begin() override;
  void apply(float t, bool callbacks) override;

  float from_ = 0.0f;
  float to_;
};

}  // namespace engine::detail
