/*
 * Fits a frame into a drawable at one scale, centred, and maps points both ways. Frame points
 * count up from the bottom and drawable points down from the top, so both mappings flip y.
 */
#include "engine/platform/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox::Letterbox(int frameWidth, int frameHeight, int drawableWidth, int drawableHeight)
    : drawableHeight_(drawableHeight) {
  if (frameWidth <= 0 || frameHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0) return;
  scale_ = std::min(float(drawableWidth) / float(frameWidth), float(drawableHeight) / float(frameHeight));
  // Whole pixels, so the blit's edges do not shimmer while the window is resized.
  float w = std::round(float(frameWidth) * scale_);
  float h = std::round(float(frameHeight) * scale_);
  // A 1080x1920 frame in a 1920x1080 drawable gets scale 0.5625, a 608x1080 target and x = 656.
  target_ = {std::floor((float(drawableWidth) - w) * 0.5f), std::floor((float(drawableHeight) - h) * 0.5f), w,
             h};
}

Vec2 Letterbox::toFrame(Vec2 p) const {
  float fromBottom = float(drawableHeight_) - p.y;
  return {(p.x - target_.x) / scale_, (fromBottom - target_.y) / scale_};
}

Vec2 Letterbox::toDrawable(Vec2 f) const {
  float fromBottom = f.y * scale_ + target_.y;
  return {f.x * scale_ + target_.x, float(drawableHeight_) - fromBottom};
}

}  // namespace engine
