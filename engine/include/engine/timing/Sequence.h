#pragma once

#include <functional>
#include <memory>

#include "engine/timing/TweenHandle.h"

namespace engine {

namespace detail {
class SequenceCore;
}

/// Tweens and callbacks on one timeline, started when built (Tween::sequence). The tweens put in it are
/// driven by it only. Build it in the same call that made it: it first runs in the tweens phase.
class Sequence {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<detail::SequenceCore> core);

  /// After everything so far.
  Sequence& append(const TweenHandle& tween);
  /// At the same time as the last tween appended or joined.
  Sequence& join(const TweenHandle& tween);
  Sequence& appendInterval(float seconds);
  Sequence& appendCallback(std::function<void()> callback);
  Sequence& onComplete(std::function<void()> callback);
  /// The sequence as a tween: kill, complete, ease, delay, or append it to another sequence.
  TweenHandle handle() const;

 private:
  std::shared_ptr<detail::SequenceCore> core_;
};

}  // namespace engine
