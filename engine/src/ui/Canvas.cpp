/*
 * Fits a root canvas to the screen by one scale factor, sizing its rect so that the scaled rect
 * covers the screen. The factor, size, own rect and inverse matrix are cached, and const getters
 * refresh them when their inputs change. awake lays the canvas out once, while enabling and
 * disabling add it to and remove it from the UISystem. Layout leaves nested canvases alone.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "ui/UiStructure.h"

namespace engine {

Canvas::Canvas() : Canvas(Settings{}) {}

Canvas::Canvas(Settings s) : Component(Callbacks::None), settings(s) {
  UiStructure::changed();
}

Canvas::~Canvas() {
  UiStructure::changed();
}

float Canvas::scaleFactor() const {
  const Screen& screen = engine().system<Screen>();
  Scale& k = scale_;
  // The inputs are compared by value, so settings may be edited directly without telling the
  // canvas.
  if (k.width == screen.width() && k.height == screen.height() &&
      k.referenceResolution == settings.referenceResolution && k.scaleMode == settings.scaleMode &&
      k.matchWidthOrHeight == settings.matchWidthOrHeight)
    return k.factor;
  float factor = computeScaleFactor(screen.width(), screen.height());
  // The screen in canvas units: 1920 x 1080 at factor 1.5 is 1280 x 720.
  Vec2 size = Vec2(float(screen.width()), float(screen.height())) / factor;
  k = {screen.width(),
       screen.height(),
       settings.referenceResolution,
       settings.scaleMode,
       settings.matchWidthOrHeight,
       factor,
       size};
  return k.factor;
}

float Canvas::computeScaleFactor(int width, int height) const {
  Vec2 ref = settings.referenceResolution;
  // Keeps zero sizes out of the divisions and logarithms, so the factor stays above 0.
  if (width <= 0 || height <= 0 || ref.x <= 0.0f || ref.y <= 0.0f) return 1.0f;
  // The smaller ratio keeps the whole reference area visible: 1600 x 1200 over 800 x 400 gives 2,
  // not 3.
  if (settings.scaleMode == ScaleMode::Expand) return std::min(float(width) / ref.x, float(height) / ref.y);
  // Blending in log space makes a screen twice as wide and half as tall come out at scale 1.
  float logWidth = std::log2(float(width) / ref.x);
  float logHeight = std::log2(float(height) / ref.y);
  // Match 0 follows the width and 1 the height. Ratios 2 and 8 have logs 1 and 3, so match 0.5
  // gives 2 to the power 2, which is 4.
  return std::exp2(logWidth + (logHeight - logWidth) * settings.matchWidthOrHeight);
}

Vec2 Canvas::size() const {
  // Called for its side effect: it brings scale_.size up to date.
  scaleFactor();
  return scale_.size;
}

RectTransform* Canvas::ownRect() const {
  if (std::uint64_t epoch = UiStructure::epoch(); rectEpoch_ != epoch) {
    // A missing rect is remembered too, until the epoch moves.
    rectEpoch_ = epoch;
    rect_ = getComponent<RectTransform>();
  }
  return rect_.get();
}

const Mat4& Canvas::worldToLocal() const {
  const Transform& t = gameObject().transform();
  const Mat4& world = t.localToWorld();
  // Read after the world matrix: the transform is clean now, so its next change (or an ancestor's)
  // moves the stamp.
  if (inverseStamp_ != t.changeStamp()) {
    inverse_ = glm::inverse(world);
    inverseStamp_ = t.changeStamp();
  }
  return inverse_;
}

bool Canvas::isRootCanvas() const {
  if (const RectTransform* rt = ownRect()) return !rt->canvasAbove();
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().getComponent<Canvas>()) return false;
  return true;
}

void Canvas::awake() {
  // Comes first, since applyLayout sizes the rect only if it finds one.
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
  if (RectTransform* rt = ownRect()) {
    rt->pivot = rt->anchorMin = rt->anchorMax = Vec2(0.5f);
    rt->sizeDelta = size();
  }
  const Screen& screen = engine().system<Screen>();
  float s = scaleFactor();
  Transform& t = transform();
  Vec3 position(0.5f * float(screen.width()), 0.5f * float(screen.height()), 0.0f);
  // Each value is compared before it is set: a needless write would count as a change and make
  // worldToLocal invert the matrix again.
  if (t.localPosition() != position) t.setLocalPosition(position);
  if (t.localRotation() != kIdentityRotation) t.setLocalRotation(kIdentityRotation);
  if (t.localScale() != Vec3(s)) t.setLocalScale(Vec3(s));
}

}  // namespace engine
