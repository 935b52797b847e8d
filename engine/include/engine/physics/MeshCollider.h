#pragma once

#include <memory>

#include "engine/physics/Collider.h"

namespace engine {

struct Mesh;

/// A static triangle mesh in the object's local space. It never drives a simulated Rigidbody: it
/// follows its transform. Without a mesh (or with no triangles) it touches nothing.
class MeshCollider : public Collider {
 public:
  /// The collider keeps the mesh alive; edit a clone and hand it over with setMesh.
  explicit MeshCollider(std::shared_ptr<const Mesh> mesh = nullptr);

  const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
  void setMesh(std::shared_ptr<const Mesh> mesh);

 private:
  std::shared_ptr<const Mesh> mesh_;
};

}  // namespace engine
