#pragma once

#include <cmath>
#include <functional>
#include <type_traits>

#include "timing/TweenCore.h"

namespace engine::detail {

/// A number handed to a setter at every run. An integer is the eased float rounded to nearest with ties
/// to even, as DOTween's Math.Round gives it (2.5 passes 2, 3.5 passes 4).
template <class T>
class ValueTween final : public TweenCore {
 public:
  ValueTween(Object& target, T from, T to, float duration, std::function<void(T)> setter)
      : TweenCore(&target, duration), from_(from), to_(to), setter_(std::move(setter)) {}

 private:
  void apply(float t, bool /*callbacks*/) override {
    if (!setter_) return;
    float e = evaluate(ease, t);
    if constexpr (std::is_same_v<T, int>) {
      float v = static_cast<float>(from_) + static_cast<float>(to_ - from_) * e;
      setter_(static_cast<int>(std::nearbyint(static_cast<double>(v))));
    } else {
      setter_(mixExact(from_, to_, e));
    }
  }

  T from_;
  T to_;
  std::function<void(T)> setter_;
};

}  // namespace engine::detail
