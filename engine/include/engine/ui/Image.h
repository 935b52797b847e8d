#pragma once

#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

/// A sprite, or plain colour without one, tinted by color; optionally with rounded corners, as a ring
/// (borderWidth) or with a soft edge (softness, for drop shadows and glows).
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced };

  std::shared_ptr<Sprite> sprite;
  /// Sliced keeps sliceBorder at its size and stretches the middle (a panel from a small sprite).
  Type type = Type::Simple;
  /// In sprite pixels: left, bottom, right, top.
  Vec4 sliceBorder{0.0f};
  /// Sprite pixels per canvas unit for the sliced border.
  float pixelsPerUnit = 1.0f;
  /// Simple: shrinks the drawn quad to the sprite's aspect, centred in the rectangle.
  bool preserveAspect = false;
  /// Canvas units; clamped to half the shorter side, so a square with half its width as radius is a disc.
  float cornerRadius = 0.0f;
  /// Canvas units; above 0 only a band of this width along the edge is filled.
  float borderWidth = 0.0f;
  /// Canvas units over which the edge fades out.
  float softness = 0.0f;

  /// Sizes the rectangle to the sprite's pixels (one canvas unit each).
  void setNativeSize();

  Texture2D* texture() const override;

 protected:
  void populateMesh(std::vector<UIVertex>& triangles) override;

 private:
  void addSliced(std::vector<UIVertex>& triangles, Rect r, Rect uv);
};

}  // namespace engine
