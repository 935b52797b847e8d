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
#include "engine/ui/Text.h"
#include "game/match/ActorManager.h"
#include "game/panels/CursorLayout.h"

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
  std::vector<engine::Rect>& taken = taken_;
  keepOutRects(taken);
  // More targets than cursors is the caller's mistake; the extra targets are simply not shown.
  std::size_t n = std::min(target.size(), cursor.size());
  for (std::size_t i = 0; i < n; ++i) {
    engine::Image* arrow = cursor[i].get();
    if (!arrow) continue;
    Aim aim;
    if (target[i])
      aim = follow(*arrow, *target[i]);
    else
      arrow->setEnabled(false);
    showTag(i, aim.shown);
    if (aim.shown) layOut(i, aim, taken);
  }
}

TargetCursorCtrl::Aim TargetCursorCtrl::follow(engine::Image& arrow, const engine::Transform& master) {
  engine::Vec3 p = targetCamera->worldToViewportPoint(master.position());
  // Behind the camera the projection comes out mirrored; flipping it back gives the side it lies on.
  if (p.z < 0) p = -p;
  if (rect.contains(p.x, p.y)) {
    arrow.setEnabled(false);
    return {};
  }
  arrow.setEnabled(true);
  float cx = std::clamp(p.x, 0.0f, 1.0f), cy = std::clamp(p.y, 0.0f, 1.0f);
  Aim aim{true,
          {canvasRect.x + cx * canvasRect.width, canvasRect.y + cy * canvasRect.height},
          GetAim({0.5f, 0.5f}, {cx, cy})};
  // The layout places it; setting the aimed spot first would lay the widget out twice.
  arrow.transform().setRotation(aroundZ(aim.degrees - 90.0f));
  return aim;
}

// The HUD's rectangles in the arrows' own canvas units, around the centre their positions count from.
void TargetCursorCtrl::keepOutRects(std::vector<engine::Rect>& out) const {
  out.clear();
  if (cursor.empty() || !cursor[0]) return;
  engine::Transform* holder = cursor[0]->transform().parent();
  engine::RectTransform* space =
      holder ? holder->gameObject().getComponent<engine::RectTransform>() : nullptr;
  if (!space) return;
  // One matrix for all the corners: each screenToLocal would look the holder's mapping up again.
  engine::Mat4 toLocal = glm::inverse(space->localToScreenMatrix());
  auto local = [&](engine::Vec2 pixel) { return engine::Vec2(toLocal * engine::Vec4(pixel, 0.0f, 1.0f)); };
  for (const auto& r : keepOut) {
    if (!r || !r->gameObject().activeInHierarchy()) continue;
    engine::Rect s = r->screenRect();
    engine::Vec2 lo = local({s.x, s.y});
    engine::Vec2 hi = local({s.x + s.width, s.y + s.height});
    out.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
  }
}

// The tag goes on the side the arrow points away from, just far enough along that direction to clear
// the arrow; the arrow then slides, tag and all, to the nearest spot clear of the HUD and of the arrows
// placed before it.
void TargetCursorCtrl::layOut(std::size_t i, const Aim& aim, std::vector<engine::Rect>& taken) {
  engine::Image& arrow = *cursor[i];
  engine::Rect own = arrow.rectTransform().rect();
  engine::Rect footprint = own;
  engine::Vec2 tagAt{0.0f};
  engine::Image* tag = i < sizeTag.size() ? sizeTag[i].get() : nullptr;
  if (tag) {
    engine::Vec2 half = tag->rectTransform().size() * 0.5f;
    float rad = glm::radians(aim.degrees);
    engine::Vec2 dir{std::cos(rad), std::sin(rad)};
    engine::Vec2 clear = engine::Vec2(own.width, own.height) * 0.5f + half + engine::Vec2(gap * 0.5f);
    float along = 1e9f;
    for (int axis = 0; axis < 2; ++axis)
      if (std::abs(dir[axis]) > 1e-4f) along = std::min(along, clear[axis] / std::abs(dir[axis]));
    tagAt = -dir * along;
    footprint = CursorLayout::bounds(own, {tagAt.x - half.x, tagAt.y - half.y, half.x * 2, half.y * 2});
  }
  engine::Rect area{canvasRect.x - own.width * 0.5f, canvasRect.y - own.height * 0.5f,
                    canvasRect.width + own.width, canvasRect.height + own.height};
  engine::Vec2 at = CursorLayout::place(aim.at, footprint, area, taken, gap);
  arrow.rectTransform().setAnchoredPosition(at);
  taken.push_back(CursorLayout::moved(footprint, at));
  if (!tag) return;
  tag->rectTransform().setAnchoredPosition(at + tagAt);
  label(i);
}

void TargetCursorCtrl::showTag(std::size_t i, bool shown) {
  if (i >= sizeTag.size() || !sizeTag[i]) return;
  sizeTag[i]->gameObject().setActive(shown);
}

void TargetCursorCtrl::label(std::size_t i) {
  ActorManager* am = ActorManager::Instance.get();
  if (!am) return;
  int size = am->getMobCount(10 + static_cast<int>(i));
  int player = am->getMobCount(0);
  int side = size > player ? 1 : size < player ? -1 : 0;
  if (tagShows_.size() <= i) tagShows_.resize(i + 1, {-1, 2});
  if (tagShows_[i] == std::pair{size, side}) return;
  tagShows_[i] = {size, side};
  sizeTag[i]->color = side > 0 ? kFlee : side < 0 ? kChase : kEven;
  if (i < sizeText.size() && sizeText[i]) {
    // Up for a team to run from, down for one to hunt: the sign reads without the colour too.
    const char* mark = side > 0 ? "\xE2\x96\xB2" : side < 0 ? "\xE2\x96\xBC" : "=";
    sizeText[i]->setText(mark + std::to_string(size));
  }
}

}  // namespace game
