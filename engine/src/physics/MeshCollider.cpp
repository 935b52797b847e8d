/*
 * A collider shaped by a shared mesh, where swapping the mesh also reports a shape change.
 */
#include "engine/physics/MeshCollider.h"

#include <utility>

namespace engine {

MeshCollider::MeshCollider(std::shared_ptr<const Mesh> mesh)
    : Collider(Shape::Mesh, false), mesh_(std::move(mesh)) {}

void MeshCollider::setMesh(std::shared_ptr<const Mesh> mesh) {
  mesh_ = std::move(mesh);
  shapeChanged();
}

}  // namespace engine
