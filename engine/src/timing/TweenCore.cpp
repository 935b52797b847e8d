#include "timing/TweenCore.h"

#include <algorithm>

#include "core/Guarded.h"

namespace engine::detail {

namespace {
// Durations are reached through sums of float deltas; 0.5 s at 60 fps should end on frame 30, not 31.
constexpr float kTweenTimeEpsilon = 1e-5f;
}  // namespace

TweenCore::TweenCore(Object* target, float duration)
    : target_(target), hasTarget_(target != nullptr), duration_(std::max(duration, 0.0f)) {}

void TweenCore::advance(float scaledDelta, float unscaledDelta) {
  if (finished()) return;
  if (!alive()) {
    killed_ = true;
    return;
  }
  float dt = unscaled ? unscaledDelta : scaledDelta;
  if (!delayDone_) {
    delayElapsed_ += dt;
    if (delayElapsed_ + kTweenTimeEpsilon < delay) return;
    dt = std::max(delayElapsed_ - delay, 0.0f);
    delayDone_ = true;
  }
  elapsed_ += dt;
  seek(elapsed_, true);
}

void TweenCore::seek(float time, bool callbacks) {
  if (finished()) return;
  if (!alive()) {
    killed_ = true;
    return;
  }
  if (!begun_) {
    begun_ = true;
    begin();
  }
  float t =
      (duration_ <= 0.0f || time + kTweenTimeEpsilon >= duration_) ? 1.0f : std::max(time, 0.0f) / duration_;
  apply(t, callbacks);
  if (finished()) return;
  if (callbacks && onUpdate) {
    // Moved out, not copied, so a callback may replace or clear itself.
    auto fn = std::move(onUpdate);
    onUpdate = nullptr;
    guarded("a tween's onUpdate", fn);
    if (!onUpdate && !finished()) onUpdate = std::move(fn);
  }
  // A callback may have killed or completed this tween already.
  if (finished() || t < 1.0f) return;
  done_ = true;
  if (callbacks && onComplete) {
    auto fn = std::move(onComplete);
    onComplete = nullptr;
    guarded("a tween's onComplete", fn);
  }
}

void TweenCore::complete(bool callbacks) {
  seek(duration_, callbacks);
}

void TweenCore::kill(bool completeFirst) {
  if (finished()) return;
  if (completeFirst) complete(true);
  killed_ = true;
  onUpdate = nullptr;
  onComplete = nullptr;
  onKilled();
}

}  // namespace engine::detail
