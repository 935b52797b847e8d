#pragma once

#include <functional>
#include <memory>

#include "engine/timing/Ease.h"

namespace engine {

namespace detail {
class TweenCore;
}

/// A tween or a sequence, started when it was built. Copies share it; every call is safe (and does
/// nothing) once it has ended, its target has gone, or the engine has gone. Setters return the handle for
/// chaining and take effect from the next run.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  /// Default Ease::OutQuad (sequences: Ease::Linear over their whole timeline).
  TweenHandle& setEase(Ease ease);
  /// Seconds before it starts; its start values are read when the delay is over. Set it before the tween
  /// goes into a sequence, where it moves the tween later on the timeline.
  TweenHandle& setDelay(float seconds);
  /// Runs on unscaled frame time (menus while the game is paused).
  TweenHandle& setUnscaled(bool unscaled = true);
  /// After each run, once the new values are written.
  TweenHandle& onUpdate(std::function<void()> callback);
  TweenHandle& onComplete(std::function<void()> callback);

  /// Neither finished nor killed, and its target is still there.
  bool isActive() const;
  /// Ends it where it is (complete: at its end values, with callbacks first).
  void kill(bool complete = false);
  /// Jumps to the end values and ends.
  void complete(bool withCallbacks = true);

 private:
  friend class Sequence;
  std::shared_ptr<detail::TweenCore> core_;
};

}  // namespace engine
