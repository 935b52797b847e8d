/*
 * Maps linear progress to eased progress and translates between curves and their names. evaluate()
 * settles the two ends first, then picks a formula; the in-out curves other than the sine one are
 * built from their in-curve by inOut(). One table serves both name lookups, so a new curve needs
 * an entry there as well as a case in evaluate().
 */
#include "engine/timing/Ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/core/Math.h"

namespace engine {

namespace {

constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;
constexpr float kBack = 1.70158f;
constexpr float kElasticAmplitude = 1.70158f;
constexpr float kElasticPeriod = 0.3f;

constexpr std::array<std::pair<Ease, std::string_view>, 21> kEaseNames{{
    {Ease::Linear, "Linear"},         {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},         {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},   {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},       {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"}, {Ease::InExpo, "InExpo"},         {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},   {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},   {Ease::OutElastic, "OutElastic"}, {Ease::OutBounce, "OutBounce"},
}};

// Four parabolas that meet at 1. Since k is d squared, the first reaches 7.5625 / 7.5625 = 1 at t
// = 1 / 2.75; the others dip to 0.75, 0.9375 and 0.984375 and climb back to 1. Changing one
// constant alone breaks the joins.
float outBounce(float t) {
  constexpr float k = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return k * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return k * t * t + 0.984375f;
}

float outElastic(float t) {
  // This phase shift makes the sine equal -1 / amplitude at t = 0, so the curve starts at 0. At t
  // = 1 the formula still gives about 1.0017, which evaluate() avoids by returning 1 itself.
  float s = kElasticPeriod / kTwoPi * std::asin(1.0f / kElasticAmplitude);
  return kElasticAmplitude * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / kElasticPeriod) + 1.0f;
}

// In-out curves: the in-curve on the first half, its mirror on the second.
template <class In>
float inOut(float t, In in) {
  // With a square as the in-curve, 0.25 gives 0.5 * 0.25 = 0.125 and 0.75 gives 1 - 0.125 = 0.875.
  // The halves join at 0.5 as long as in(1) is 1.
  return t < 0.5f ? 0.5f * in(2.0f * t) : 1.0f - 0.5f * in(2.0f - 2.0f * t);
}

}  // namespace

float evaluate(Ease ease, float t) {
  // Every curve meets the ends exactly, so a finished tween lands on its end value.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Negative while x is below s / (s + 1), about 0.63 for kBack, so callers must accept results
  // outside 0 to 1.
  auto inBack = [](float x, float s) { return x * x * ((s + 1.0f) * x - s); };
  auto inExpo = [](float x) { return std::pow(2.0f, 10.0f * (x - 1.0f)); };
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return -t * (t - 2.0f);
    case Ease::InOutQuad:
      return inOut(t, [](float x) { return x * x; });
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic:
      return inOut(t, [](float x) { return x * x * x; });
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      float u = t - 1.0f;
      return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart:
      return inOut(t, [](float x) { return x * x * x * x; });
    case Ease::InExpo:
      return inExpo(t);
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return inOut(t, inExpo);
    case Ease::InBack:
      return inBack(t, kBack);
    case Ease::OutBack:
      return 1.0f - inBack(1.0f - t, kBack);
    case Ease::InOutBack:
      // The larger overshoot, about 2.59, offsets the halving of the curve's height in inOut().
      return inOut(t, [&](float x) { return inBack(x, kBack * 1.525f); });
    case Ease::OutElastic:
      return outElastic(t);
    case Ease::OutBounce:
      return outBounce(t);
  }
  return t;
}

std::optional<Ease> easeByName(std::string_view name) {
  auto same = [](std::string_view a, std::string_view b) {
    // Passing both ends makes the lengths count, so a mere prefix of a name does not match. Only
    // ASCII letters are folded: "insine" finds InSine.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      return lower(x) == lower(y);
    });
  };
  for (auto& [ease, n] : kEaseNames)
    if (same(n, name)) return ease;
  return std::nullopt;
}

std::string_view easeName(Ease ease) {
  for (auto& [e, n] : kEaseNames)
    if (e == ease) return n;
  return "Linear";
}

}  // namespace engine
