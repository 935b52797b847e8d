#include "game/services/SafeArea.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace game {

void SafeArea::awake() {
  rectTransform = &engine::RectTransform::of(gameObject());
  // Already at creation, so whatever measures the panel as it starts (the edge cursors) finds the
  // safe area and not the whole screen.
  ApplySafeArea();
}

void SafeArea::update() {
  ApplySafeArea();
}

void SafeArea::ApplySafeArea() {
  if (!rectTransform) return;
  auto& screen = engine().system<engine::Screen>();
  engine::Rect r = GetSafeArea();
  float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  rectTransform->anchorMin = {r.x / w, r.y / h};
  rectTransform->anchorMax = {(r.x + r.width) / w, (r.y + r.height) / h};
}

engine::Rect SafeArea::GetSafeArea() const {
  return engine().system<engine::Screen>().safeArea();
}

}  // namespace game
