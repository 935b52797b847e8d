#include "game/scene/HandSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "game/scene/RimmedSprite.h"

namespace game {

namespace {
using engine::Vec2;

float capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 ab = b - a;
  float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - a - ab * t) - r;
}

// The hand in pixels, y up: the index finger raised, three fingers folded over the palm, the thumb
// along its left side, and a cuff.
float hand(Vec2 p) {
  float d = capsule(p, {54, 66}, {54, 114}, 11);
  d = std::min(d, RimmedSprite::roundedBox(p, {66, 46}, {28, 26}, 14));
  for (Vec2 knuckle : {Vec2{72, 64}, Vec2{86, 61}, Vec2{98, 55}})
    d = std::min(d, capsule(p, knuckle, knuckle - Vec2(0, 10), 9));
  d = std::min(d, capsule(p, {42, 44}, {28, 62}, 9));
  return std::min(d, RimmedSprite::roundedBox(p, {68, 14}, {22, 10}, 4));
}
}  // namespace

std::shared_ptr<engine::Sprite> HandSprite::build() {
  return RimmedSprite::paint(kSize, hand, {.rim = 5, .halo = 6, .haloAlpha = 0.35f, .rimShade = 0.1f});
}

}  // namespace game
