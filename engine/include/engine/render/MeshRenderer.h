#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Renderer;

/// Draws a mesh with a shared material at its transform. Renderers with equal meshes (same content)
/// and the same material are drawn together, instanced, in one draw call.
class MeshRenderer final : public Component {
 public:
  /// A unit cube when mesh is none; the renderer's default white material when material is none.
  /// Both are shared, not copied (a match start makes thousands from one palette: one copy of each
  /// pointer, no moves).
  explicit MeshRenderer(const std::shared_ptr<Mesh>& mesh = nullptr,
                        const std::shared_ptr<Material>& material = nullptr);

  /// The mesh as it is drawn: shared with every renderer (and collider) given the same one.
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  /// Call again after editing the mesh's data in place.
  void setMesh(std::shared_ptr<Mesh> mesh);
  /// This renderer's own copy of its mesh, made on the first call (copy on first write) and kept until
  /// setMesh; the other users of the shared mesh keep it as it was. Each call tells the renderer to read
  /// the mesh again, so edits made before the frame is drawn show in it; edits in a later frame need
  /// another call (or setMesh).
  const std::shared_ptr<Mesh>& ownMesh();
  /// Whether mesh() is this renderer's own copy.
  bool hasOwnMesh() const { return ownsMesh_; }
  const std::shared_ptr<Material>& material() const { return material_; }
  void setMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

  /// Draws the mesh scaled by scale about pivot (a point in the object's own space), for a visual
  /// effect only: the object, its children, its collider and its culling box (so isVisible, which game
  /// rules read) stay as they are. 1 draws the mesh as it is.
  void setDrawScale(float scale, Vec3 pivot = Vec3(0.0f));
  float drawScale() const { return drawScale_; }

  /// Inside the view of some camera in the last culled frame (headless runs cull too). False while
  /// disabled or inactive.
  bool isVisible() const;
  /// World-space box around the mesh, as of the last culled frame.
  const Bounds& bounds() const;

  ~MeshRenderer() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class Renderer;

  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Material> material_;
  bool ownsMesh_ = false;
  float drawScale_ = 1.0f;
  Vec3 drawPivot_{0.0f};
  // The renderer's entry for us while we are enabled; the box it last gave us, kept for after.
  Renderer* renderer_ = nullptr;
  std::int64_t slot_ = -1;
  Bounds lastBounds_;
};

}  // namespace engine
