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
      mesh_(mesh ? std::move(mesh) : sharedCube()),
      material_(std::move(material)) {}

void MeshRenderer::setMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = mesh ? std::move(mesh) : sharedCube();
  ownsMesh_ = false;
  meshId_ = -1;
  boundsStamp_ = 0;
}

const std::shared_ptr<Mesh>& MeshRenderer::ownMesh() {
  if (!ownsMesh_) {
    mesh_ = mesh_->clone();
    ownsMesh_ = true;
  }
  // The caller is about to edit it: the renderer's copy of the content is out of date.
  meshId_ = -1;
  boundsStamp_ = 0;
  return mesh_;
}

void MeshRenderer::onEnable() {
  Renderer& r = engine().system<Renderer>();
  r.add(r.meshRenderers_, *this, slot_);
  boundsStamp_ = 0;
}

void MeshRenderer::onDisable() {
  Renderer& r = engine().system<Renderer>();
  r.remove(r.meshRenderers_, slot_);
  visible_ = false;
}

}  // namespace engine
