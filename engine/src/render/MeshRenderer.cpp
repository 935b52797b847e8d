#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
const std::shared_ptr<Mesh>& sharedCube() {
  static const std::shared_ptr<Mesh> cube = Mesh::cube();
  return cube;
}
}  // namespace

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : Component(Callbacks::None),
      mesh_(mesh ? std::move(mesh) : std::shared_ptr<Mesh>(sharedCube())),
      material_(std::move(material)) {}

void MeshRenderer::setMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = mesh ? std::move(mesh) : std::shared_ptr<Mesh>(sharedCube());
  ownsMesh_ = false;
  if (renderer_) renderer_->meshChanged(*this);
}

MeshRenderer::~MeshRenderer() {
  // Removal normally comes with onDisable; this covers a renderer dropped without one.
  if (renderer_) renderer_->removeMesh(*this);
}

bool MeshRenderer::isVisible() const {
  return renderer_ && renderer_->culled_[std::size_t(slot_)].visible;
}

const Bounds& MeshRenderer::bounds() const {
  return renderer_ ? renderer_->culled_[std::size_t(slot_)].box : lastBounds_;
}

const std::shared_ptr<Mesh>& MeshRenderer::ownMesh() {
  if (!ownsMesh_) {
    mesh_ = mesh_->clone();
    ownsMesh_ = true;
  }
  // The caller is about to edit it: the renderer's copy of the content is out of date.
  if (renderer_) renderer_->meshChanged(*this);
  return mesh_;
}

void MeshRenderer::onEnable() {
  engine().system<Renderer>().addMesh(*this);
}

void MeshRenderer::onDisable() {
  if (renderer_) renderer_->removeMesh(*this);
}

}  // namespace engine
