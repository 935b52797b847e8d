/*
 * Plays tweens and callbacks on one timeline. Inserting a tween stretches the duration to cover
 * it; apply() turns eased progress into seconds, seeks the tweens already begun and takes each
 * callback once.
 */
#include "timing/SequenceCore.h"

#include <algorithm>

#include "core/Guarded.h"
#include "engine/core/Log.h"

namespace engine::detail {

namespace {
constexpr float kSequenceTimeEpsilon = 1e-5f;
}

void SequenceCore::insert(const std::shared_ptr<TweenCore>& tween, float at) {
  if (!tween || finished() || tween->finished()) return;
  if (tween.get() == this || tween->inSequence) {
    Log::error("Sequence: a tween can be in one sequence only, once");
    return;
  }
  tween->inSequence = true;
  // The delay moves into the start time and is zeroed so that it does not count twice: at 2 with
  // delay 0.5 becomes 2.5.
  at += tween->delay;
  tween->delay = 0.0f;
  lastInsert_ = at;
  items_.push_back({tween, {}, at});
  setDuration(std::max(duration(), at + tween->duration()));
}

void SequenceCore::appendInterval(float seconds) {
  if (finished()) return;
  setDuration(duration() + std::max(seconds, 0.0f));
}

void SequenceCore::appendCallback(std::function<void()> callback) {
  if (finished() || !callback) return;
  lastInsert_ = duration();
  items_.push_back({nullptr, std::move(callback), duration()});
}

void SequenceCore::apply(float t, bool callbacks) {
  float position = evaluate(ease, t) * duration();
  // By index, touching no item after a callback: a callback may append to this very sequence.
  for (std::size_t i = 0; i < items_.size() && !finished(); ++i) {
    float at = items_[i].at;
    // Items are kept in insertion order, not time order, so a later one may already be due.
    if (position + kSequenceTimeEpsilon < at) continue;
    if (!items_[i].tween) {
      if (items_[i].fired) continue;
      // Marked even when callbacks are off, so a callback passed over that way does not fire
      // later.
      items_[i].fired = true;
      auto callback = std::move(items_[i].callback);
      items_[i].callback = nullptr;
      if (callbacks) guarded("a sequence's callback", callback);
      continue;
    }
    TweenCore* tween = items_[i].tween.get();
    if (!tween->finished()) tween->seek(position - at, callbacks);
  }
}

void SequenceCore::onKilled() {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].tween) items_[i].tween->kill(false);
}

}  // namespace engine::detail
