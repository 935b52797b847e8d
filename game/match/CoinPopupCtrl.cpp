#include "game/match/CoinPopupCtrl.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/timing/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

namespace {
// From the label's left edge to the coin's centre, in canvas units.
constexpr float kIconGap = 40.0f;
// A burst of contacts in one spot (a team crushed cube by cube) reads as one growing sum.
constexpr float kJoinAge = 0.35f;
constexpr float kJoinDistance = 2.5f;
}  // namespace

void CoinPopupCtrl::show(engine::Vec3 worldPoint, int coins) {
  worldPoint_ = worldPoint;
  age_ = 0.0f;
  coins_ = coins;
  if (label) labelAlpha_ = label->color.a;
  setLabel();
  place();
  destroy(gameObject(), lifetime);
}

void CoinPopupCtrl::add(int coins) {
  coins_ = engine::addSaturated(coins_, coins);
  setLabel();
}

bool CoinPopupCtrl::takes(engine::Vec3 worldPoint) const {
  return age_ < kJoinAge && glm::length(worldPoint - worldPoint_) < kJoinDistance;
}

void CoinPopupCtrl::setLabel() {
  if (!label) return;
  label->setText("+" + std::to_string(coins_));
  if (icon) icon->setLocalPosition({-label->preferredSize().x * 0.5f - kIconGap, 0.0f, 0.0f});
}

void CoinPopupCtrl::lateUpdate() {
  age_ += engine().time().deltaTime();
  place();
  if (!label) return;
  float fade = fadeTime > 0 ? std::clamp((lifetime - age_) / fadeTime, 0.0f, 1.0f) : 1.0f;
  label->color.a = labelAlpha_ * fade;
  if (icon)
    if (auto* coin = icon->getComponent<engine::Image>()) coin->color.a = fade;
}

void CoinPopupCtrl::place() {
  engine::Camera* cam = engine::Camera::main(engine());
  if (!cam) return;
  engine::Vec3 at = cam->worldToScreenPoint(worldPoint_);
  // Behind the camera the projection mirrors: leave the popup where it was.
  if (at.z <= 0) return;
  float up = riseTime > 0 ? engine::evaluate(engine::Ease::OutCubic, std::min(age_ / riseTime, 1.0f)) : 1.0f;
  // A root canvas's world units are pixels; the rise is in canvas units, so it follows the canvas scale.
  float pixelsPerUnit = transform().lossyScale().y;
  transform().setPosition({at.x, at.y + rise * up * pixelsPerUnit, 0.0f});
}

}  // namespace game
