#include "game/panels/TargetCursorCtrl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/timing/Streams.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/match/ActorManager.h"

namespace game {

namespace {

// The nearest canvas above a graphic, nested ones included: the area its anchored positions live in.
engine::Canvas* owningCanvas(engine::Transform& t) {
  for (engine::Transform* p = &t; p; p = p->parent())
    if (auto* c = p->gameObject().getComponent<engine::Canvas>()) return c;
  return nullptr;
}

engine::Quat aroundZ(float degrees) {
  return engine::eulerDegrees({0.0f, 0.0f, degrees});
}

}  // namespace

void TargetCursorCtrl::start() {
  if (!cursor.empty() && cursor[0]) {
    if (engine::Canvas* canvas = owningCanvas(cursor[0]->transform())) {
      engine::Rect area = engine::RectTransform::of(canvas->gameObject()).rect();
      engine::Rect own = cursor[0]->rectTransform().rect();
      // Shrunk by half a cursor on every side, so a cursor centred on the border stays whole.
      canvasRect = {area.x + own.width * 0.5f, area.y + own.height * 0.5f, area.width - own.width,
                    area.height - own.height};
    }
  }
  if (ActorManager::Instance)
    for (std::size_t i = 0; i < cursor.size(); ++i)
      if (cursor[i]) cursor[i]->color = ActorManager::Instance->getTeamColor(10 + static_cast<int>(i));

  engine::Streams::updateAsObservable(*this)
      .where([this](const engine::Unit&) { return isActive; })
      .subscribe([this](const engine::Unit&) { updateCursors(); });
}

void TargetCursorCtrl::setTarget(std::vector<engine::Ref<engine::Transform>> list) {
  // The list arrives by value, so it can never be the current one.
  target.clear();
  target = std::move(list);
  isActive = true;
}

void TargetCursorCtrl::initTarget() {
  isActive = false;
  target.clear();
}

float TargetCursorCtrl::GetAim(engine::Vec2 from, engine::Vec2 to) {
  return std::atan2(to.y - from.y, to.x - from.x) * 57.29578f;
}

void TargetCursorCtrl::Rotate(engine::Vec2 /*mousePos*/) {
  engine::Camera* cam = engine::Camera::main(engine());
  if (!cam) return;
  engine::Vec3 here = cam->worldToScreenPoint(transform().position());
  engine::Vec2 pointer = engine().system<engine::Input>().lastPointerPosition();
  float a = GetAim({0.0f, 0.0f}, pointer - engine::Vec2(here));
  transform().setLocalRotation(aroundZ(a - 90.0f));
}

void TargetCursorCtrl::updateCursors() {
  if (!targetCamera) return;
  // More targets than cursors is the caller's mistake; the extra targets are simply not shown.
  std::size_t n = std::min(target.size(), cursor.size());
  for (std::size_t i = 0; i < n; ++i) {
    engine::Image* arrow = cursor[i].get();
    if (!arrow) continue;
    if (!target[i]) {
      arrow->setEnabled(false);
      continue;
    }
    follow(*arrow, *target[i]);
  }
}

void TargetCursorCtrl::follow(engine::Image& arrow, const engine::Transform& master) {
  engine::Vec3 p = targetCamera->worldToViewportPoint(master.position());
  // Behind the camera the projection comes out mirrored; flipping it back gives the side it lies on.
  if (p.z < 0) p = -p;
  if (rect.contains(p.x, p.y)) {
    arrow.setEnabled(false);
    return;
  }
  arrow.setEnabled(true);
  float cx = std::clamp(p.x, 0.0f, 1.0f), cy = std::clamp(p.y, 0.0f, 1.0f);
  arrow.rectTransform().setAnchoredPosition(
      {canvasRect.x + cx * canvasRect.width, canvasRect.y + cy * canvasRect.height});
  arrow.transform().setRotation(aroundZ(GetAim({0.5f, 0.5f}, {cx, cy}) - 90.0f));
}

}  // namespace game
