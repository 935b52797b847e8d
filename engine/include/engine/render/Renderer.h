#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/render/Bounds.h"

namespace engine {

class Camera;
class CameraFollow;
class FramePlan;
class Frustum;
class Material;
class MeshLibrary;
class MeshRenderer;
class ParticleSystem;
class SceneGpu;
class TrailRenderer;
class Transform;
class Window;

/// The last frame's numbers (frame overlay, run report).
struct RenderStats {
  /// Draw calls issued, or that would have been issued when there is no GPU.
  int drawCalls = 0;
  /// Meshes and particles drawn (after culling), counted once per camera that draws them.
  int instances = 0;
  /// CPU time of the render phase: follow rigs, culling, batching and issuing the GL commands.
  double cpuMs = 0.0;
};

/// One sun and an ambient term; the sun shines along sunDirection.
struct LightingSettings {
  /// From above and behind a camera looking along +z and down, a little from the left, so the top,
  /// front and side faces of a cube each get their own shade.
  Vec3 sunDirection = glm::normalize(Vec3(0.35f, -1.0f, 0.55f));
  Color sunColor{0.62f, 0.6f, 0.56f, 1};
  Color ambient{0.46f, 0.47f, 0.52f, 1};
};

/// Culls and draws the 3D scene every frame: cameras, mesh renderers, particles and trails, instanced
/// by mesh and material. Without a GPU (headless) it still culls, batches and counts, so isVisible and
/// the stats behave the same. Draws through the engine's Window when one is open; after its render
/// phase the frame target stays bound with a full viewport and depth test, blending and face culling
/// off, for the overlay phase. F1 toggles the frame overlay.
class Renderer : public System {
 public:
  explicit Renderer(Engine& engine);
  ~Renderer() override;

  const RenderStats& stats() const { return stats_; }
  LightingSettings& lighting() { return lighting_; }
  bool overlayVisible() const { return overlayVisible_; }
  void setOverlayVisible(bool visible) { overlayVisible_ = visible; }
  /// The white material of renderers given none.
  const std::shared_ptr<Material>& defaultMaterial() const { return defaultMaterial_; }

  /// See Camera::main. Valid for the current call only.
  Camera* mainCamera() const;
  int meshRendererCount() const { return static_cast<int>(culled_.size()); }

  void afterLateUpdate() override;
  void render() override;
  void present() override;
  void shutdown() override;

 private:
  friend class RendererRegistry;  // the render components join and leave the lists through it

  /// Cameras draw in this order; the first is the main one.
  static bool drawsBefore(const Camera& a, const Camera& b);
  Window* openWindow() const;
  /// The open window, unless it has drawing turned off.
  Window* drawingWindow() const;
  /// What the cull walk reads of an enabled mesh renderer, in one flat array: the walk over thousands
  /// of them touches a renderer and its object only when it is in view.
  struct Culled {
    MeshRenderer* renderer = nullptr;
    const Transform* transform = nullptr;
    std::uint64_t stamp = 0;  // the transform's change stamp when box was made; 0: none yet
    int meshId = -1;
    bool visible = false;
    Bounds box;
  };
  void addMesh(MeshRenderer& renderer);
  void removeMesh(MeshRenderer& renderer);
  void meshChanged(MeshRenderer& renderer);
  /// Clears last frame's visibility and brings the world boxes of moved renderers up to date.
  void refreshBounds();
  void refreshBounds(Culled& entry);
  /// With refresh, each renderer's refreshBounds comes just before it is culled.
  void planPass(Camera& camera, bool refresh);
  /// The renderer's world matrix with its draw scale applied.
  static Mat4 drawMatrix(const MeshRenderer& renderer, const Transform& transform);
  void addParticles(int pass, const Frustum& frustum, LayerMask mask);
  void addTrails(int pass, const Frustum& frustum, LayerMask mask);
  void drawOverlay(Window& window);

  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<CameraFollow>> followers_;
  std::vector<Culled> culled_;  // by MeshRenderer::slot_
  std::vector<Ref<TrailRenderer>> trails_;
  std::vector<Ref<ParticleSystem>> particleSystems_;

  std::shared_ptr<Material> defaultMaterial_;
  LightingSettings lighting_;
  RenderStats stats_;
  bool overlayVisible_ = false;
  double frameIntervalMs_ = 0.0;
  std::int64_t lastFrameStartNs_ = 0;

  std::unique_ptr<MeshLibrary> meshes_;
  std::unique_ptr<FramePlan> plan_;
  std::unique_ptr<SceneGpu> gpu_;
};

}  // namespace engine
