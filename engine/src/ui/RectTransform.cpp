#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "ui/UiStructure.h"

namespace engine {

namespace {
Vec2 rectMin(const Rect& r) {
  return {r.x, r.y};
}
Vec2 rectSize(const Rect& r) {
  return {r.width, r.height};
}
}  // namespace

RectTransform::RectTransform() : Component(Callbacks::None) {
  UiStructure::changed();
}

RectTransform::~RectTransform() {
  UiStructure::changed();
}

// The links are plain pointers: every rectangle or canvas made or removed anywhere moves the count, so
// neither can be gone while the count stands. A parent at the address of a removed one is no risk
// either: what it carries was made after it, or is gone with the old one, and moved the count.
void RectTransform::refreshLinks() const {
  std::uint64_t epoch = UiStructure::epoch();
  const Transform* parent = gameObject().transform().parent();
  if (linksEpoch_ == epoch && linkedParent_ == parent) return;
  linksEpoch_ = epoch;
  linkedParent_ = parent;
  parentRect_ = parent ? parent->gameObject().getComponent<RectTransform>() : nullptr;
  ownCanvas_ = getComponent<Canvas>();
}

RectTransform& RectTransform::of(GameObject& object) {
  if (auto* rt = object.getComponent<RectTransform>()) return *rt;
  return object.addComponent<RectTransform>();
}

bool RectTransform::drivenByCanvas() const {
  refreshLinks();
  return linkedDrivenByCanvas();
}

bool RectTransform::linkedDrivenByCanvas() const {
  return ownCanvas_ && !canvasAbove();
}

// The canvases on this object and above, nearest first, until visit says stop; whether it did. Up
// the chain of rectangles first, then, from the first object without one, the plain way.
template <class F>
bool RectTransform::canvasesUp(F&& visit) const {
  const RectTransform* rt = this;
  for (;;) {
    rt->refreshLinks();
    if (rt->ownCanvas_ && visit(rt->ownCanvas_)) return true;
    const RectTransform* up = rt->parentRect_;
    if (!up) break;
    rt = up;
  }
  for (const Transform* t = rt->transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().getComponent<Canvas>(); c && visit(c)) return true;
  return false;
}

bool RectTransform::canvasAbove() const {
  return canvasesUp([this](const Canvas* c) { return c != ownCanvas_; });
}

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  canvasesUp([&](Canvas* c) {
    found = c;
    return false;
  });
  return found;
}

Canvas* RectTransform::queryCanvas() const {
  const Transform& t = gameObject().transform();
  // Clean now, so a change of parent anywhere above moves the stamp read next.
  t.localToWorld();
  std::uint64_t epoch = UiStructure::epoch();
  if (queryCanvas_.epoch != epoch || queryCanvas_.stamp != t.changeStamp()) {
    queryCanvas_.canvas = canvas();
    queryCanvas_.epoch = epoch;
    queryCanvas_.stamp = t.changeStamp();
  }
  return queryCanvas_.canvas.get();
}

Rect RectTransform::parentRect() const {
  refreshLinks();
  return linkedParentRect();
}

Rect RectTransform::linkedParentRect() const {
  Rect p{};
  if (parentRect_) parentRect_->climb(p);
  return p;
}

Rect RectTransform::rect() const {
  Rect r;
  climb(r);
  return r;
}

// Every query climbs to the canvas through here, one look at the links a step. The steps hand the
// rectangle down in place: returned, each step's went out through memory and stalled the next.
void RectTransform::climb(Rect& out) const {
  refreshLinks();
  if (linkedDrivenByCanvas()) {
    Vec2 s = ownCanvas_->size();
    out = {-0.5f * s.x, -0.5f * s.y, s.x, s.y};
    return;
  }
  Rect p{};
  if (parentRect_) parentRect_->climb(p);
  rectIn(p, out);
}

void RectTransform::rectIn(const Rect& p, Rect& out) const {
  Vec2 s = rectSize(p) * (anchorMax - anchorMin) + sizeDelta;
  out = {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::size() const {
  Rect r = rect();
  return {r.width, r.height};
}

void RectTransform::applyLayout() {
  refreshLinks();
  if (linkedDrivenByCanvas()) {
    ownCanvas_->applyLayout();
    return;
  }
  Rect own;
  applyLayoutIn(linkedParentRect(), gameObject().transform().parent(), own);
}

void RectTransform::applyLayoutIn(const Rect& p, Transform* parent, Rect& out) {
  Transform& t = gameObject().transform();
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
  // Only on a change: taking a new handle costs two atomic counts, every object every frame.
  if (lastParent_ != parent) lastParent_ = parent;
  if (moved != local) t.setLocalPosition(moved);
  rectIn(p, out);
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
  const Mapping* m = mapping();
  return m ? m->toScreen : Mat4(1.0f);
}

const RectTransform::Mapping* RectTransform::mapping() const {
  Canvas* c = queryCanvas();
  if (!c) return nullptr;
  const_cast<RectTransform*>(this)->applyLayout();
  float scale = c->scaleFactor();
  Vec2 size = c->size();
  const Mat4& canvasInverse = c->worldToLocal();
  const Mat4& world = gameObject().transform().localToWorld();
  // Both stamps are read after their world matrices, so each moves with the next change.
  Mapping key{.epoch = UiStructure::epoch(),
              .canvas = c,
              .canvasStamp = c->gameObject().transform().changeStamp(),
              .ownStamp = gameObject().transform().changeStamp(),
              .scale = scale,
              .size = size};
  Mapping& m = mapping_;
  if (m.epoch == key.epoch && m.canvas == key.canvas && m.canvasStamp == key.canvasStamp &&
      m.ownStamp == key.ownStamp && m.scale == key.scale && m.size == key.size)
    return &m;
  Vec2 screen = size * scale;
  Mat4 canvasToScreen(1.0f);
  canvasToScreen[0][0] = canvasToScreen[1][1] = canvasToScreen[2][2] = scale;
  canvasToScreen[3] = Vec4(0.5f * screen, 0.0f, 1.0f);
  m = key;
  m.toScreen = canvasToScreen * canvasInverse * world;
  m.hasFromScreen = false;
  return &m;
}

Vec2 RectTransform::localToScreen(Vec2 local) const {
  return Vec2(localToScreenMatrix() * Vec4(local, 0, 1));
}

Vec2 RectTransform::screenToLocal(Vec2 pixel) const {
  const Mapping* m = mapping();
  // No canvas: localToScreenMatrix is the identity.
  if (!m) return pixel;
  if (!m->hasFromScreen) {
    mapping_.fromScreen = glm::inverse(m->toScreen);
    mapping_.hasFromScreen = true;
  }
  return Vec2(m->fromScreen * Vec4(pixel, 0.0f, 1.0f));
}

bool RectTransform::containsScreenPoint(Vec2 pixel) const {
  if (!queryCanvas()) return false;
  Vec2 p = screenToLocal(pixel);
  Rect r = rect();
  return r.contains(p.x, p.y);
}

Rect RectTransform::screenRect() const {
  if (!queryCanvas()) return {};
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
