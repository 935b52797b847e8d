#pragma once

#include <functional>

#include "engine/core/Object.h"
#include "engine/timing/Ease.h"

namespace engine::detail {

/// One tween's clock, settings and callbacks; subclasses read and write the animated value. Shared by the
/// tween system (top-level tweens), a sequence (its items) and every handle, so a handle never dangles.
class TweenCore {
 public:
  /// target none: the tween has nothing that can go away (a sequence).
  TweenCore(Object* target, float duration);
  virtual ~TweenCore() = default;
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;

  Ease ease = Ease::OutQuad;
  float delay = 0.0f;
  bool unscaled = false;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  /// Driven by a sequence, not by the tween system.
  bool inSequence = false;

  float duration() const { return duration_; }
  bool finished() const { return done_ || killed_; }
  bool isActive() const { return !finished() && alive(); }
  bool targets(const Object& object) const { return hasTarget_ && target_.get() == &object; }

  /// One frame of a top-level tween: its delay first, then its time.
  void advance(float scaledDelta, float unscaledDelta);
  /// Moves to time seconds past the start (after the delay) and applies the values there.
  void seek(float time, bool callbacks);
  /// Jumps to the end values; with callbacks, onUpdate and onComplete run once.
  void complete(bool callbacks);
  void kill(bool completeFirst);

 protected:
  virtual bool alive() const { return !hasTarget_ || static_cast<bool>(target_); }
  /// Reads start values, at the first run.
  virtual void begin() {}
  /// Writes the values for linear progress t in [0, 1].
  virtual void apply(float t, bool callbacks) = 0;
  virtual void onKilled() {}

  Object* target() const { return target_.get(); }
  void setDuration(float duration) { duration_ = duration; }

 private:
  Ref<Object> target_;
  bool hasTarget_;
  float duration_;
  float delayElapsed_ = 0.0f;
  float elapsed_ = 0.0f;
  bool delayDone_ = false;
  bool begun_ = false;
  bool done_ = false;
  bool killed_ = false;
};

/// a at 0, b at 1, exactly.
inline float mixExact(float a, float b, float e) {
  return a * (1.0f - e) + b * e;
}

}  // namespace engine::detail
