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

  /// An upright solid prism: a convex outline in the xz plane between two heights.
  struct Solid {
    Vec3 outline[4];  // y unused
    float bottom;
    float top;
  };

  void addTriangle(Vec3 a, Vec3 b, Vec3 c);
  /// Recast samples surfaces, so the floor inside a closed box would pass for ground; a solid says
  /// what is filled.
  void addSolid(const Solid& solid) { solids_.push_back(solid); }
  const std::vector<Solid>& solids() const { return solids_; }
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
  std::vector<Solid> solids_;
};

}  // namespace engine
