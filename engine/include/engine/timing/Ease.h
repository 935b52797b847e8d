#pragma once

#include <optional>
#include <string_view>

namespace engine {

/// Easing curves with DOTween's shapes (Back overshoot 1.70158; OutElastic amplitude 1.70158, period 0.3).
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  OutElastic,
  OutBounce,
};

/// Eased progress for t in [0, 1] (clamped); 0 at 0 and 1 at 1, Back and Elastic overshoot in between.
float evaluate(Ease ease, float t);
/// By its enumerator name ("OutQuad"); letter case is ignored.
std::optional<Ease> easeByName(std::string_view name);
std::string_view easeName(Ease ease);

}  // namespace engine
