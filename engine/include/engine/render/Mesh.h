#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// Triangle mesh data, shared by renderers and mesh colliders. Objects that need their own copy
/// (to edit it) clone it.
struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;  // three per triangle, counter-clockwise from the front

  /// Unit cube centred on the origin, 24 vertices, outward normals, each face UV-mapped 0..1.
  static std::shared_ptr<Mesh> cube();
  /// Unit quad in the XY plane facing +z.
  static std::shared_ptr<Mesh> quad();
  std::shared_ptr<Mesh> clone() const { return std::make_shared<Mesh>(*this); }
};

}  // namespace engine
