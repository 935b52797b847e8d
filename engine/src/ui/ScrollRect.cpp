/*
 * Scrolls content sideways within a viewport, by drag, by glide or to a set position. Everything
 * is measured in the viewport's space, where position 0 aligns the left edges and 1 the right
 * edges. dragBy moves the content at once and adds up the travel; tick turns that into a velocity,
 * and after endDrag keeps moving the content by it.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "ui/UiStructure.h"

namespace engine {

ScrollRect::ScrollRect() : Component(Callbacks::None) {
  UiStructure::changed();
}

ScrollRect::~ScrollRect() {
  UiStructure::changed();
}

RectTransform& ScrollRect::viewRect() const {
  return viewport ? *viewport : RectTransform::of(gameObject());
}

ScrollRect::Bounds ScrollRect::viewBounds() const {
  Rect r = viewRect().rect();
  return {r.x, r.width};
}

ScrollRect::Bounds ScrollRect::contentBounds() const {
  if (!content) return {};
  // Layout may move the content, so it must run before the matrices are read. All four corners are
  // converted because the content may be turned relative to the viewport.
  content->applyLayout();
  Rect r = content->rect();
  Mat4 toView = viewRect().transform().worldToLocal() * content->transform().localToWorld();
  float lo = 1e30f, hi = -1e30f;
  for (Vec2 c : std::array<Vec2, 4>{Vec2(r.x, r.y), Vec2(r.x + r.width, r.y), Vec2(r.x, r.y + r.height),
                                    Vec2(r.x + r.width, r.y + r.height)}) {
    float x = (toView * Vec4(c, 0.0f, 1.0f)).x;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  return {lo, hi - lo};
}

float ScrollRect::horizontalNormalizedPosition() const {
  if (!content) return 0.0f;
  Bounds view = viewBounds();
  Bounds c = contentBounds();
  float hidden = c.size - view.size;
  if (hidden <= 0.0f) return view.min > c.min ? 1.0f : 0.0f;
  return (view.min - c.min) / hidden;
}

void ScrollRect::setHorizontalNormalizedPosition(float position) {
  velocity_ = 0.0f;
  setPosition(position);
}

void ScrollRect::setPosition(float position) {
  if (!content) return;
  Bounds view = viewBounds();
  Bounds c = contentBounds();
  // For a view 100 wide and content 300 wide, 200 is hidden, so position 0.25 puts the content's
  // left edge 50 left of the view's.
  float targetMin = view.min - position * (c.size - view.size);
  moveBy(targetMin - c.min);
}

void ScrollRect::moveBy(float viewUnits) {
  if (!content || viewUnits == 0.0f) return;
  Transform& t = content->transform();
  // The move is along the viewport's x axis; the content's parent may be scaled or turned differently.
  Mat4 viewToParent = viewRect().transform().localToWorld();
  if (Transform* parent = t.parent()) viewToParent = parent->worldToLocal() * viewToParent;
  // The zero w makes this a direction, so offsets between the spaces drop out. Under a parent
  // scaled by 2, 10 view units become 5 local ones.
  Vec3 d(viewToParent * Vec4(viewUnits, 0.0f, 0.0f, 0.0f));
  t.setLocalPosition(t.localPosition() + d);
}

void ScrollRect::clampToEnds() {
  Bounds view = viewBounds();
  Bounds c = contentBounds();
  float hidden = c.size - view.size;
  float position = horizontalNormalizedPosition();
  float clamped = hidden <= 0.0f ? 0.0f : std::clamp(position, 0.0f, 1.0f);
  if (clamped != position) {
    setPosition(clamped);
    velocity_ = 0.0f;
  }
}

void ScrollRect::beginDrag() {
  dragging_ = true;
  velocity_ = 0.0f;
  frameTravel_ = 0.0f;
}

void ScrollRect::dragBy(float viewUnits) {
  moveBy(viewUnits);
  clampToEnds();
  frameTravel_ += viewUnits;
}

void ScrollRect::endDrag() {
  dragging_ = false;
  if (!inertia) velocity_ = 0.0f;
}

void ScrollRect::tick(float dt) {
  if (dt <= 0.0f) return;
  if (dragging_) {
    float speed = frameTravel_ / dt;
    // Blends towards the latest speed to smooth uneven frames: 10 units in 0.02 s is 500 per
    // second, and a fifth of that is taken, so 0 becomes 100.
    velocity_ += (speed - velocity_) * std::min(1.0f, dt * 10.0f);
    frameTravel_ = 0.0f;
    return;
  }
  if (velocity_ == 0.0f) return;
  moveBy(velocity_ * dt);
  // The rate is the share of velocity left after one second, so the glide slows alike at any frame
  // rate.
  velocity_ *= std::pow(decelerationRate, dt);
  if (std::abs(velocity_) < 1.0f) velocity_ = 0.0f;
  clampToEnds();
}

}  // namespace engine
