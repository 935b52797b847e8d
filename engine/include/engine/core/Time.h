#pragma once

#include <cstdint>

namespace engine {

/// Frame clock. deltaTime is scaled by timeScale; the physics step is fixedDeltaTime of scaled time.
class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;

  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
  /// Scaled seconds since the engine started.
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  std::int64_t frameCount() const { return frameCount_; }

  /// Called by the engine at the start of a frame. A suspended frame lets no scaled time pass.
  void beginFrame(float unscaledDelta, bool suspended = false) {
    unscaledDeltaTime_ = unscaledDelta;
    deltaTime_ = suspended ? 0.0f : unscaledDelta * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDelta;
    ++frameCount_;
  }

 private:
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float timeScale_ = 1.0f;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  std::int64_t frameCount_ = 0;
};

}  // namespace engine
