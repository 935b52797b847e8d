#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "timing/TweenCore.h"

namespace engine::detail {

/// A timeline of tweens and callbacks, each at a position in seconds, played as one tween (linear ease by
/// default, as DOTween's sequences). Its items are driven only by it.
class SequenceCore final : public TweenCore {
 public:
  SequenceCore() : TweenCore(nullptr, 0.0f) { ease = Ease::Linear; }

  /// A tween's own delay moves it later on the timeline, as in DOTween.
  void insert(const std::shared_ptr<TweenCore>& tween, float at);
  void append(const std::shared_ptr<TweenCore>& tween) { insert(tween, duration()); }
  void join(const std::shared_ptr<TweenCore>& tween) { insert(tween, lastInsert_); }
  void appendInterval(float seconds);
  void appendCallback(std::function<void()> callback);

 private:
  struct Item {
    std::shared_ptr<TweenCore> tween;  // none: a callback
    std::function<void()> callback;
    float at;
    bool fired = false;
  };

  void apply(float t, bool callbacks) override;
  void onKilled() override;

  std::vector<Item> items_;
  float lastInsert_ = 0.0f;
};

}  // namespace engine::detail
