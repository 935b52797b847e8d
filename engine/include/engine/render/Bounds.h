#pragma once

#include "engine/core/Math.h"

namespace engine {

/// An axis-aligned box: centre and half-size.
struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};

  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  /// The box around this one after the matrix is applied.
  Bounds transformed(const Mat4& m) const;
  static Bounds fromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
};

}  // namespace engine
