#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
Vec2 rectMin(const Rect& r) {
  return {r.x, r.y};
}
Vec2 rectSize(const Rect& r) {
  return {r.width, r.height};
}
}  // namespace

RectTransform& RectTransform::of(GameObject& object) {
  if (auto* rt = object.getComponent<RectTransform>()) return *rt;
  return object.addComponent<RectTransform>();
}

bool RectTransform::drivenByCanvas() const {
  auto* c = getComponent<Canvas>();
  return c && c->isRootCanvas();
}

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->gameObject().getComponent<Canvas>()) found = c;
  return found;
}

Rect RectTransform::parentRect() const {
  Transform* parent = transform().parent();
  if (!parent) return {};
  if (auto* prt = parent->gameObject().getComponent<RectTransform>()) return prt->rect();
  return {};
}

Rect RectTransform::rect() const {
  if (drivenByCanvas()) {
    Vec2 s = getComponent<Canvas>()->size();
    return {-0.5f * s.x, -0.5f * s.y, s.x, s.y};
  }
  return rectIn(parentRect());
}

Rect RectTransform::rectIn(const Rect& p) const {
  Vec2 s = rectSize(p) * (anchorMax - anchorMin) + sizeDelta;
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::size() const {
  Rect r = rect();
  return {r.width, r.height};
}

void RectTransform::applyLayout() {
  if (drivenByCanvas()) {
    getComponent<Canvas>()->applyLayout();
    return;
  }
  applyLayoutIn(parentRect());
}

Rect RectTransform::applyLayoutIn(const Rect& p) {
  Transform& t = transform();
  Transform* parent = t.parent();
  Vec2 ref = glm::mix(rectMin(p) + rectSize(p) * anchorMin, rectMin(p) + rectSize(p) * anchorMax, pivot);
  Vec3 local = t.localPosition();
  Vec3 moved = local;
  if (!laidOut_) {
    moved += Vec3(ref, 0.0f);
  } else if (lastParent_ == parent) {
    moved += Vec3(ref - lastReference_, 0.0f);
  }
  // A new parent keeps whatever local position the re-parenting left; only the reference is new.
  laidOut_ = true;
  lastReference_ = ref;
  lastParent_ = parent;
  if (moved != local) t.setLocalPosition(moved);
  return rectIn(p);
}

Vec2 RectTransform::anchoredPosition() const {
  // Reading re-anchors first, so the answer is right even before this frame's layout pass.
  const_cast<RectTransform*>(this)->applyLayout();
  return Vec2(transform().localPosition()) - lastReference_;
}

void RectTransform::setAnchoredPosition(Vec2 position) {
  applyLayout();
  Vec3 local = transform().localPosition();
  transform().setLocalPosition({lastReference_ + position, local.z});
}

Vec2 RectTransform::offsetMin() const {
  return anchoredPosition() - sizeDelta * pivot;
}
Vec2 RectTransform::offsetMax() const {
  return anchoredPosition() + sizeDelta * (Vec2(1.0f) - pivot);
}

void RectTransform::setOffsetMin(Vec2 offset) {
  Vec2 d = offset - offsetMin();
  sizeDelta -= d;
  setAnchoredPosition(anchoredPosition() + d * (Vec2(1.0f) - pivot));
}

void RectTransform::setOffsetMax(Vec2 offset) {
  Vec2 d = offset - offsetMax();
  sizeDelta += d;
  setAnchoredPosition(anchoredPosition() + d * pivot);
}

void RectTransform::setSize(Vec2 size) {
  Rect p = parentRect();
  sizeDelta = size - rectSize(p) * (anchorMax - anchorMin);
}

Mat4 RectTransform::localToScreenMatrix() const {
  Canvas* c = canvas();
  if (!c) return Mat4(1.0f);
  const_cast<RectTransform*>(this)->applyLayout();
  Vec2 screen = c->size() * c->scaleFactor();
  Mat4 canvasToScreen(1.0f);
  canvasToScreen[0][0] = canvasToScreen[1][1] = canvasToScreen[2][2] = c->scaleFactor();
  canvasToScreen[3] = Vec4(0.5f * screen, 0.0f, 1.0f);
  return canvasToScreen * c->transform().worldToLocal() * transform().localToWorld();
}

Vec2 RectTransform::localToScreen(Vec2 local) const {
  return Vec2(localToScreenMatrix() * Vec4(local, 0, 1));
}

Vec2 RectTransform::screenToLocal(Vec2 pixel) const {
  return Vec2(glm::inverse(localToScreenMatrix()) * Vec4(pixel, 0.0f, 1.0f));
}

bool RectTransform::containsScreenPoint(Vec2 pixel) const {
  if (!canvas()) return false;
  Vec2 p = screenToLocal(pixel);
  Rect r = rect();
  return r.contains(p.x, p.y);
}

Rect RectTransform::screenRect() const {
  if (!canvas()) return {};
  Rect r = rect();
  Mat4 m = localToScreenMatrix();
  std::array<Vec2, 4> corners{Vec2(r.x, r.y), Vec2(r.x, r.y + r.height), Vec2(r.x + r.width, r.y + r.height),
                              Vec2(r.x + r.width, r.y)};
  Vec2 lo(1e30f), hi(-1e30f);
  for (Vec2 c : corners) {
    Vec2 s(m * Vec4(c, 0.0f, 1.0f));
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine
