/*
 * Plans a punch as a list of legs, each with an end time and an end offset, then plays it by
 * finding the leg for the current time and blending from the previous offset to its own. The
 * offset goes to the setter if there is one, else it is added to the local position saved by
 * begin(), which must therefore run before apply().
 */
#include "timing/PunchTween.h"

#include <algorithm>

#include "engine/core/GameObject.h"  // brings Transform, which needs GameObject complete

namespace engine::detail {

namespace {
Vec3 clampMagnitude(Vec3 v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0.0f ? v * (maxLength / len) : v;
}
}  // namespace

PunchTween::PunchTween(Transform& target, Vec3 punch, float duration, int vibrato, float elasticity)
    : TweenCore(&target, duration) {
  buildLegs(punch, duration, vibrato, elasticity);
}

PunchTween::PunchTween(Object& target, Vec3 punch, float duration, int vibrato, float elasticity,
                       std::function<void(Vec3)> setter)
    : TweenCore(&target, duration), setter_(std::move(setter)) {
  buildLegs(punch, duration, vibrato, elasticity);
}

void PunchTween::buildLegs(Vec3 punch, float duration, int vibrato, float elasticity) {
  elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  float strength = glm::length(punch);
  // Vibrato 10 over 0.5 s gives 5 legs; the minimum of two leaves one leg out and one back.
  int legs = std::max(static_cast<int>(static_cast<float>(vibrato) * duration), 2);
  float decay = strength / static_cast<float>(legs);

  // Leg i lasts in proportion to i + 1, scaled so the legs fill the duration.
  float sum = 0.0f;
  std::vector<float> lengths(static_cast<std::size_t>(legs));
  for (int i = 0; i < legs; ++i) {
    lengths[static_cast<std::size_t>(i)] = duration * static_cast<float>(i + 1) / static_cast<float>(legs);
    sum += lengths[static_cast<std::size_t>(i)];
  }
  // Four legs over 1 s start as 0.25, 0.5, 0.75 and 1, summing to 2.5; scaling by 0.4 gives ends
  // at 0.1, 0.3, 0.6 and 1.
  float scale = sum > 0.0f ? duration / sum : 0.0f;
  float end = 0.0f;
  for (int i = 0; i < legs; ++i) {
    end += lengths[static_cast<std::size_t>(i)] * scale;
    legEnds_.push_back(end);
    // The last leg is tested first so that the punch ends at zero. With four legs, strength 1 and
    // elasticity 0.5, the reaches are 1, -0.375, 0.5 and 0.
    if (i == legs - 1)
      offsets_.push_back(Vec3(0.0f));
    else if (i == 0)
      offsets_.push_back(punch);
    else if (i % 2 != 0)
      offsets_.push_back(-clampMagnitude(punch, strength * elasticity));
    else
      offsets_.push_back(clampMagnitude(punch, strength));
    strength -= decay;
  }
}

void PunchTween::begin() {
  if (!setter_) start_ = static_cast<Transform*>(target())->localPosition();
}

void PunchTween::apply(float t, bool /*callbacks*/) {
  Vec3 offset = t >= 1.0f ? Vec3(0.0f) : offsetAt(t);
  if (setter_)
    setter_(offset);
  else
    static_cast<Transform*>(target())->setLocalPosition(start_ + offset);
}

Vec3 PunchTween::offsetAt(float t) const {
  float time = t * duration();
  std::size_t leg = 0;
  while (leg + 1 < legEnds_.size() && time > legEnds_[leg]) ++leg;
  float legStart = leg == 0 ? 0.0f : legEnds_[leg - 1];
  float legLength = legEnds_[leg] - legStart;
  // A leg without length counts as complete, which avoids dividing by zero.
  float u = legLength > 0.0f ? (time - legStart) / legLength : 1.0f;
  float e = evaluate(ease, u);
  Vec3 from = leg == 0 ? Vec3(0.0f) : offsets_[leg - 1];
  Vec3 to = offsets_[leg];
  return from * (1.0f - e) + to * e;
}

}  // namespace engine::detail
