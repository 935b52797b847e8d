#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

/// The six planes of a camera's view volume, pointing inward.
class Frustum {
 public:
  /// From a view-projection matrix with GL's clip space (z in [-w, w]).
  explicit Frustum(const Mat4& viewProjection);

  /// False only when the box lies wholly outside one plane (a box near a corner may pass).
  bool intersects(const Bounds& box) const;

 private:
  std::array<Vec4, 6> planes_;
  // Each plane's normal and its absolute value, worked out once: every renderer is tested each frame.
  std::array<Vec3, 6> normals_;
  std::array<Vec3, 6> absNormals_;
};

}  // namespace engine
