#pragma once

#include "engine/ui/Graphic.h"

namespace engine {

/// A filled rectangle: plain colour, optionally with rounded corners, as a ring (borderWidth) or with a
/// soft edge (softness, for drop shadows and glows).
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced };

  Type type = Type::Simple;
  /// Canvas units; clamped to half the shorter side, so a square with half its width as radius is a disc.
  float cornerRadius = 0.0f;
  /// Canvas units; above 0 only a band of this width along the edge is filled.
  float borderWidth = 0.0f;
  /// Canvas units over which the edge fades out.
  float softness = 0.0f;

 protected:
  void populateMesh(std::vector<UIVertex>& triangles) override;
};

}  // namespace engine
