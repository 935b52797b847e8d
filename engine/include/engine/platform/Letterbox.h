#pragma once

#include "engine/core/Math.h"
#include "engine/platform/Screen.h"

namespace engine {

/// Fits a fixed-size frame into a window's drawable area, centred and scaled to keep its aspect, and
/// maps window positions back into frame pixels.
class Letterbox {
 public:
  Letterbox(int frameWidth, int frameHeight, int drawableWidth, int drawableHeight);

  /// Where the frame lands, in drawable pixels with the origin at the bottom-left (as GL blits want).
  Rect target() const { return target_; }
  float scale() const { return scale_; }
  /// A drawable position (pixels, origin top-left, as window events give it) in frame pixels with the
  /// origin at the bottom-left. Positions on the bars map outside the frame; they are not clamped.
  Vec2 toFrame(Vec2 drawablePosition) const;
  /// The other way: a frame pixel (origin bottom-left) to where it shows in the drawable (origin
  /// top-left).
  Vec2 toDrawable(Vec2 framePixel) const;

 private:
  int drawableHeight_;
  float scale_ = 1.0f;
  Rect target_;
};

}  // namespace engine
