#pragma once

#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;
class GameObject;

/// The triangles a navigation mesh is made from, in world space, wound counter-clockwise seen from
/// their front (Recast takes a face as ground when its front looks up).
class NavGeometry {
 public:
  /// Every static collider of the scene on the layers of mask (see Navigation for which count).
  static NavGeometry fromScene(Engine& engine, LayerMask mask);

  void addTriangle(Vec3 a, Vec3 b, Vec3 c);
  bool empty() const { return indices_.empty(); }
  int vertexCount() const { return static_cast<int>(vertices_.size() / 3); }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  const std::vector<float>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }

 private:
  void addObject(const GameObject& object);
  int addVertex(Vec3 v);

  std::vector<float> vertices_;  // x, y, z
  std::vector<int> indices_;     // three per triangle
};

}  // namespace engine
