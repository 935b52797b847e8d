#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class RectTransform;

/// A screen-space canvas: its children are laid out in a reference resolution scaled to the screen, the
/// way a phone UI is designed once for 1080 x 1920 and shown on any screen. A root canvas (one with no
/// canvas above it) drives its own Transform (centred on the screen, scaled by scaleFactor), so the world
/// position of a UI object is its position in pixels. Canvases draw by sortOrder (higher on top), then in
/// the order they were enabled; a nested canvas is drawn as part of its parent.
class Canvas : public Component {
 public:
  enum class ScaleMode {
    /// Blends the width's and the height's scale (matchWidthOrHeight).
    MatchWidthOrHeight,
    /// The largest scale at which the whole reference resolution fits on the screen: a layout made for
    /// it is never cut, on a landscape screen or a window of any shape; the canvas grows along the
    /// screen's longer side instead.
    Expand,
  };

  struct Settings {
    Vec2 referenceResolution{1080.0f, 1920.0f};
    ScaleMode scaleMode = ScaleMode::MatchWidthOrHeight;
    /// 0 matches the screen's width, 1 its height; in between, a logarithmic blend.
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0;
  };

  Canvas();
  explicit Canvas(Settings settings);
  ~Canvas() override;

  Settings settings;

  /// Pixels per canvas unit for the current screen.
  float scaleFactor() const;
  /// The canvas rectangle in canvas units (the screen divided by scaleFactor).
  Vec2 size() const;
  /// Has no canvas above it.
  bool isRootCanvas() const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;

  /// Sets the driven Transform from the screen (the UI system does it every frame).
  void applyLayout();

 private:
  friend class RectTransform;
  float computeScaleFactor(int width, int height) const;
  /// This object's rectangle, looked up again after UI components came or went.
  RectTransform* ownRect() const;
  /// The inverse of this object's world matrix, worked out again only after the transform (or one
  /// above it) changed: every screen query of a rectangle on this canvas goes through it.
  const Mat4& worldToLocal() const;

  // Every rectangle query ends here; the logarithms are worked out again only for a new screen or
  // new settings.
  struct Scale {
    int width = -1, height = -1;
    Vec2 referenceResolution{0.0f};
    ScaleMode scaleMode = ScaleMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    float factor = 1.0f;
    Vec2 size{0.0f};
  };
  mutable Scale scale_;
  mutable std::uint64_t rectEpoch_ = 0;
  mutable Ref<RectTransform> rect_;
  mutable std::uint64_t inverseStamp_ = 0;
  mutable Mat4 inverse_{1.0f};
};

}  // namespace engine
