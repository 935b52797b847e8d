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
/// by mesh and material. A frame that is not drawn (headless, or before a screenshot) is culled only
/// as far as somebody asks: isVisible, bounds and the stats give the answers of a full cull of that
/// frame, worked out when they are read (the engine's transform history keeps where things stood). Draws
/// through the engine's Window when one is open; after its render phase the frame target stays bound with a
/// full viewport and depth test, blending and face culling off, for the overlay phase. F1 toggles the frame
/// overlay.
class Renderer : public System {
 public:
  explicit Renderer(Engine& engine);
  ~Renderer() override;

  /// After a frame that was not drawn, its mesh renderers are counted on this call.
  const RenderStats& stats();
  LightingSettings& lighting() { return lighting_; }
  bool overlayVisible() const { return overlayVisible_; }
  void setOverlayVisible(bool visible) { overlayVisible_ = visible; }
  /// The white material of renderers given none.
  const std::shared_ptr<Material>& defaultMaterial() const { return defaultMaterial_; }
  /// Keeps asset (a mesh, a material) until the engine goes, after every object, and hands back a
  /// pointer to it that owns nothing: its copies count nothing, so thousands of renderers share it at
  /// no atomic cost. No copy may outlive the engine, and none has a use count or a weak_ptr.
  template <class T>
  std::shared_ptr<T> keep(std::shared_ptr<T> asset) {
    T* raw = asset.get();
    kept_.push_back(std::move(asset));
    return std::shared_ptr<T>(std::shared_ptr<T>(), raw);
  }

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
    // The history's epoch when it joined (it was there for the marks after it), and the epoch whose
    // frame visible and box answer for, in a frame not drawn.
    std::uint64_t joined = 0;
    std::uint64_t answered = 0;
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
  /// In a frame not drawn: the entry's box and visibility as a full cull of that frame gives them.
  const Culled& answer(Culled& entry);
  /// In a frame not drawn: counts its mesh renderers into the plan, as a full cull would have.
  void countMarked();
  /// MeshRenderer::isVisible and bounds.
  bool visibleAt(std::int64_t slot);
  const Bounds& boundsAt(std::int64_t slot);

  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<CameraFollow>> followers_;
  std::vector<Culled> culled_;  // by MeshRenderer::slot_
  std::vector<Ref<TrailRenderer>> trails_;
  std::vector<Ref<ParticleSystem>> particleSystems_;

  std::shared_ptr<Material> defaultMaterial_;
  LightingSettings lighting_;
  RenderStats stats_;
  bool overlayVisible_ = false;
  // The last frame was not drawn: its cameras, and whether its renderers are counted in the stats yet.
  bool marked_ = false;
  bool markedCounted_ = false;
  std::vector<Frustum> markedFrusta_;
  std::vector<LayerMask> markedMasks_;
  double frameIntervalMs_ = 0.0;
  std::int64_t lastFrameStartNs_ = 0;

  // Freed after the mesh library and GPU state below, which may still point at a kept asset.
  std::vector<std::shared_ptr<const void>> kept_;
  std::unique_ptr<MeshLibrary> meshes_;
  std::unique_ptr<FramePlan> plan_;
  std::unique_ptr<SceneGpu> gpu_;
};

}  // namespace engine
