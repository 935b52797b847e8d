/*
 * Moves transforms in a walking bob and lean driven by named float parameters. Setters store
 * values in a list that lateUpdate reads each frame. It writes the pose from the rest position and
 * rotation captured by addMotion, so other changes to a target's local position or rotation are
 * overwritten.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

float Animator::getFloat(std::string_view name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return p.value;
  return 0.0f;
}

void Animator::setFloat(std::string_view name, float value) {
  for (Parameter& p : parameters_)
    if (p.name == name) {
      p.value = value;
      return;
    }
  parameters_.push_back({std::string(name), value});
}

void Animator::addMotion(Transform& target, WalkMotion motion) {
  motions_.push_back(
      {Ref<Transform>(target), std::move(motion), target.localPosition(), target.localRotation()});
}

void Animator::lateUpdate() {
  float dt = engine().time().deltaTime();
  for (Playing& m : motions_) {
    Transform* t = m.target.get();
    if (!t) continue;
    const WalkMotion& w = m.motion;
    float want = w.fullAt > 0.0f ? std::clamp(getFloat(w.parameter) / w.fullAt, 0.0f, 1.0f) : 0.0f;
    // Exponential approach, independent of frame rate: with dt equal to blendTime the weight
    // covers about 63% of the remaining gap.
    float ease = w.blendTime > 0.0f ? 1.0f - std::exp(-dt / w.blendTime) : 1.0f;
    m.weight += (want - m.weight) * ease;
    // The lift repeats every whole phase, so wrapping at 2 causes no jump.
    m.phase = std::fmod(m.phase + dt * w.stepsPerSecond * m.weight, 2.0f);
    // One hump of the sine per step: the body rises and falls twice a stride, once per foot.
    float lift = std::fabs(std::sin(m.phase * 3.14159265358979f));
    t->setLocalPosition(m.restPosition + w.bob * (lift * m.weight));
    t->setLocalRotation(m.restRotation * eulerDegrees(w.lean * m.weight));
  }
}

}  // namespace engine
