#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/platform/Screen.h"
#include "engine/timing/Observable.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class RectTransform;
class Texture2D;

/// Anything drawn on a canvas. Graphics draw in hierarchy order (a parent before its children), on top
/// of the 3D scene; the topmost graphic under a pointer that is a raycast target takes the press.
///
/// The vertex list is built as triangles in canvas units relative to the pivot. Each vertex also carries
/// its shape, which the drawing evaluates per pixel: uv1 is the position relative to the shape's centre,
/// uv2 the shape's half size, tangent (corner radius, border width, softness, mode); mode 0 multiplies the
/// texture by the colour, mode 1 reads a glyph distance field.
class Graphic : public Component {
 public:
  static constexpr float kModeImage = 0.0f;
  static constexpr float kModeGlyph = 1.0f;

  Color color;
  bool raycastTarget = true;

  /// Fires when a press and a release of one pointer both land on this object and no closer receiver
  /// (a Button, or a graphic with observers of this stream) lies between it and the graphic hit.
  Subject<Unit>& pointerClick() { return pointerClick_; }

  /// Multiplies color when drawn; a Button drives it to show its pressed and disabled states.
  Color tint() const { return tint_; }
  void setTint(Color tint) { tint_ = tint; }

  RectTransform& rectTransform() const;
  /// What the image vertices sample; none: white.
  virtual Texture2D* texture() const { return nullptr; }

  /// The triangles as they will be drawn: built by the graphic, then rewritten by the enabled mesh
  /// effects on this object, in component order. A fresh list on every call.
  std::vector<UIVertex> buildMesh();

  void awake() override;

 protected:
  Graphic() : Component(Callbacks::None) {}

  /// Appends this graphic's own triangles.
  virtual void populateMesh(std::vector<UIVertex>& triangles) = 0;

  struct Shape {
    float cornerRadius = 0.0f;
    float borderWidth = 0.0f;
    float softness = 0.0f;
    float mode = kModeImage;
  };
  /// Two triangles covering quad (grown by half the softness so a soft edge has room), with texture
  /// coordinates uvMin..uvMax over quad, shaped as a rounded rectangle of the same bounds.
  static void addQuad(std::vector<UIVertex>& triangles, Rect quad, Vec2 uvMin, Vec2 uvMax, Color color,
                      Shape shape);
  /// The same for a quad whose shape comes from elsewhere (glyphs): uv1 and uv2 are left zero.
  static void addPlainQuad(std::vector<UIVertex>& triangles, Rect quad, Vec2 uvMin, Vec2 uvMax, Color color,
                           float mode);

 private:
  Subject<Unit> pointerClick_;
  Color tint_;
};

}  // namespace engine
