#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

Canvas::Canvas() : Canvas(Settings{}) {}

Canvas::Canvas(Settings s) : Component(Callbacks::None), settings(s) {}

float Canvas::scaleFactor() const {
  const Screen& screen = engine().system<Screen>();
  Vec2 ref = settings.referenceResolution;
  if (screen.width() <= 0 || screen.height() <= 0 || ref.x <= 0.0f || ref.y <= 0.0f) return 1.0f;
  if (settings.scaleMode == ScaleMode::Expand)
    return std::min(float(screen.width()) / ref.x, float(screen.height()) / ref.y);
  // Blending in log space makes a screen twice as wide and half as tall come out at scale 1.
  float logWidth = std::log2(float(screen.width()) / ref.x);
  float logHeight = std::log2(float(screen.height()) / ref.y);
  return std::exp2(logWidth + (logHeight - logWidth) * settings.matchWidthOrHeight);
}

Vec2 Canvas::size() const {
  const Screen& screen = engine().system<Screen>();
  return Vec2(float(screen.width()), float(screen.height())) / scaleFactor();
}

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().getComponent<Canvas>()) return false;
  return true;
}

void Canvas::awake() {
  RectTransform::of(gameObject());
  applyLayout();
}

void Canvas::onEnable() {
  engine().system<UISystem>().addCanvas(*this);
}

void Canvas::onDisable() {
  if (auto* ui = engine().findSystem<UISystem>()) ui->removeCanvas(*this);
}

void Canvas::applyLayout() {
  if (!isRootCanvas()) return;
  if (auto* rt = getComponent<RectTransform>()) {
    rt->pivot = rt->anchorMin = rt->anchorMax = Vec2(0.5f);
    rt->sizeDelta = size();
  }
  const Screen& screen = engine().system<Screen>();
  float s = scaleFactor();
  Transform& t = transform();
  Vec3 position(0.5f * float(screen.width()), 0.5f * float(screen.height()), 0.0f);
  if (t.localPosition() != position) t.setLocalPosition(position);
  if (t.localRotation() != kIdentityRotation) t.setLocalRotation(kIdentityRotation);
  if (t.localScale() != Vec3(s)) t.setLocalScale(Vec3(s));
}

}  // namespace engine
