#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Screen.h"

namespace engine {

class Canvas;

/// The rectangle of a UI object, laid out in its parent's rectangle by anchors (fractions of the parent),
/// a pivot (fraction of its own rectangle) and a size delta (canvas units added to the anchored size).
///
/// The object's Transform local position is the pivot's position in canvas units relative to the parent's
/// pivot, so tweens and scripts may move it directly; the anchored position is that local position minus
/// the anchor reference point. When the parent's rectangle or the anchors change, the layout keeps the
/// anchored position and moves the object. Until the first layout (its awake, a query, or the UI system's
/// pass), a local position already set on the object counts as its anchored position.
class RectTransform : public Component {
 public:
  RectTransform();
  ~RectTransform() override;

  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 sizeDelta{100.0f};

  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 position);
  /// Offsets of the lower-left and upper-right corners from their anchors, in canvas units.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void setOffsetMin(Vec2 offset);
  void setOffsetMax(Vec2 offset);
  /// Sets sizeDelta so that the rectangle has this size under the current anchors.
  void setSize(Vec2 size);

  /// Local rectangle in canvas units, relative to the pivot (a centred 100 x 100 rect is -50, -50, 100, 100).
  Rect rect() const;
  Vec2 size() const;
  /// Axis-aligned bounds on the screen in pixels (origin bottom-left); empty when not under a canvas.
  Rect screenRect() const;
  /// Whether a pixel lies inside the rectangle, rotation and scale included.
  bool containsScreenPoint(Vec2 pixel) const;
  /// A pixel in this rectangle's local canvas units (relative to the pivot).
  Vec2 screenToLocal(Vec2 pixel) const;
  /// Local canvas units (relative to the pivot) to screen pixels.
  Vec2 localToScreen(Vec2 local) const;
  /// Local canvas units to pixels; identity when not under a canvas.
  Mat4 localToScreenMatrix() const;

  /// The root canvas this rectangle is drawn on, or none.
  Canvas* canvas() const;

  /// Re-anchors now after a change of parent, parent size, anchors or pivot (the UI system does it every
  /// frame, parents first).
  void applyLayout();

  /// The rectangle of an object, added when it has none.
  static RectTransform& of(GameObject& object);

  void awake() override { applyLayout(); }

 private:
  friend class Canvas;
  friend class UISystem;
  /// The layout pass: re-anchors inside the parent's rectangle, already known, and gives this one.
  /// Rectangles go out through a reference: returned, each went through memory and stalled its reader.
  void applyLayoutIn(const Rect& parent, Transform* parentTransform, Rect& out);
  Rect parentRect() const;
  void rectIn(const Rect& parent, Rect& out) const;
  bool drivenByCanvas() const;
  /// The same two with the links just refreshed.
  Rect linkedParentRect() const;
  bool linkedDrivenByCanvas() const;
  void climb(Rect& out) const;
  /// A canvas on an object above this one.
  bool canvasAbove() const;
  template <class F>
  bool canvasesUp(F&& visit) const;
  /// Looks up this object's canvas and the parent's rectangle again when the parent or the set of UI
  /// components anywhere changed since the last look.
  void refreshLinks() const;

  bool laidOut_ = false;
  Vec2 lastReference_{0.0f};
  Ref<Transform> lastParent_;

  /// The way from this rectangle's local units to the screen and back, kept for as long as neither
  /// this transform, its canvas's transform, the canvas's scale nor the UI components changed.
  struct Mapping {
    std::uint64_t epoch = 0;
    const Canvas* canvas = nullptr;  // compared, never followed
    std::uint64_t canvasStamp = 0;
    std::uint64_t ownStamp = 0;
    float scale = 0.0f;
    Vec2 size{0.0f};
    Mat4 toScreen{1.0f};
    Mat4 fromScreen{1.0f};
    bool hasFromScreen = false;
  };
  /// Re-anchors first, as every screen query does; none when not under a canvas.
  const Mapping* mapping() const;
  mutable Mapping mapping_;
  /// canvas(), kept until this transform or one above it changes, or the UI components do.
  Canvas* queryCanvas() const;
  struct QueryCanvas {
    std::uint64_t epoch = 0;
    std::uint64_t stamp = 0;
    Ref<Canvas> canvas;
  };
  mutable QueryCanvas queryCanvas_;

  // Every rect() and layout query climbs to the canvas; these save it a component search at each step.
  // Valid while the UI structure count stands at linksEpoch_ (see refreshLinks).
  mutable std::uint64_t linksEpoch_ = 0;
  mutable const Transform* linkedParent_ = nullptr;  // compared, never followed
  mutable const RectTransform* parentRect_ = nullptr;
  mutable Canvas* ownCanvas_ = nullptr;
};

}  // namespace engine
