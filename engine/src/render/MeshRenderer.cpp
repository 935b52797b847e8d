#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "render/RendererRegistry.h"

namespace engine {

namespace {
const std::shared_ptr<Mesh>& sharedCube() {
  static const std::shared_ptr<Mesh> cube = Mesh::cube();
  return cube;
}
}  // namespace

MeshRenderer::MeshRenderer(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material)
    : Component(Callbacks::None), mesh_(mesh ? mesh : sharedCube()), material_(material) {}

void MeshRenderer::setMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = mesh ? std::move(mesh) : std::shared_ptr<Mesh>(sharedCube());
  ownsMesh_ = false;
  if (renderer_) RendererRegistry::meshChanged(*renderer_, *this);
}

MeshRenderer::~MeshRenderer() {
  // Removal normally comes with onDisable; this covers a renderer dropped without one.
  if (renderer_) RendererRegistry::removeMesh(*renderer_, *this);
}

// Changes the drawn matrix only; the cull box goes by the transform.
void MeshRenderer::setDrawScale(float scale, Vec3 pivot) {
  drawScale_ = scale;
  drawPivot_ = pivot;
}

bool MeshRenderer::isVisible() const {
  return renderer_ && RendererRegistry::visible(*renderer_, slot_);
}

const Bounds& MeshRenderer::bounds() const {
  return renderer_ ? RendererRegistry::box(*renderer_, slot_) : lastBounds_;
}

// Clones on the first call, so edits don't reach other holders of a shared mesh such as the cube.
// Call it again before each later edit: that call is what tells the renderer.
const std::shared_ptr<Mesh>& MeshRenderer::ownMesh() {
  if (!ownsMesh_) {
    mesh_ = mesh_->clone();
    ownsMesh_ = true;
  }
  // The caller is about to edit it: the renderer's copy of the content is out of date.
  if (renderer_) RendererRegistry::meshChanged(*renderer_, *this);
  return mesh_;
}

void MeshRenderer::onEnable() {
  RendererRegistry::addMesh(engine().system<Renderer>(), *this);
}

void MeshRenderer::onDisable() {
  if (renderer_) RendererRegistry::removeMesh(*renderer_, *this);
}

}  // namespace engine
