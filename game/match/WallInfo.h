#pragma once

namespace game {

/// One step of the wall schedule.
class WallInfo {
 public:
  WallInfo(float startTime, float duration, float originalSize, float rate)
      : startTime(startTime), duration(duration), originalSize(originalSize), rate(rate) {}

  float startTime;
  float duration;
  float originalSize;
  float rate;

  float getSize() const { return originalSize * rate; }
};

}  // namespace game
