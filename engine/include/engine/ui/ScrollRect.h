#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class RectTransform;

/// A horizontal scroll view: dragging a pointer sideways across it (from anywhere inside, a button
/// included) moves content within the viewport, clamped at both ends, and a fling keeps it gliding.
/// Everything below this object is clipped to the viewport.
class ScrollRect : public Component {
 public:
  ScrollRect();
  ~ScrollRect() override;

  Ref<RectTransform> content;
  /// The visible window; none: this object's own rectangle.
  Ref<RectTransform> viewport;
  /// Pixels a pointer moves before the press turns into a drag (and no longer clicks).
  float dragThreshold = 12.0f;
  /// Fraction of the glide speed kept after one second.
  float decelerationRate = 0.135f;
  bool inertia = true;

  /// 0 with content's left edge on the viewport's, 1 with the right edges together. Content no wider
  /// than the viewport reads 0 (1 when pushed left of the viewport's left edge).
  float horizontalNormalizedPosition() const;
  /// Moves content there and stops any glide; values outside 0..1 move it past the ends.
  void setHorizontalNormalizedPosition(float position);

  bool dragging() const { return dragging_; }
  float velocity() const { return velocity_; }

 private:
  friend class UISystem;
  struct Bounds {
    float min = 0.0f, size = 0.0f;
  };
  RectTransform& viewRect() const;
  Bounds viewBounds() const;
  Bounds contentBounds() const;
  void setPosition(float position);
  void moveBy(float viewUnits);
  void clampToEnds();
  void beginDrag();
  void dragBy(float viewUnits);
  void endDrag();
  /// Once a frame: tracks the drag's speed while dragging, glides after a fling.
  void tick(float dt);

  bool dragging_ = false;
  float velocity_ = 0.0f;  // viewport units per second
  float frameTravel_ = 0.0f;
};

}  // namespace engine
