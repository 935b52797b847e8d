#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

struct CameraSettings {
  /// Vertical, in degrees.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 500.0f;
  Color backgroundColor{0.19f, 0.21f, 0.26f, 1.0f};
  /// Cameras draw from the lowest depth up; the lowest is the main camera.
  int depth = 0;
  LayerMask cullingMask = Layers::kEverything;
};

/// A perspective camera looking along its transform's forward (+z), x to the right, y up, over the
/// whole screen. Scale of its transform is ignored.
class Camera : public Component {
 public:
  explicit Camera(CameraSettings settings = {});

  /// The enabled camera of lowest depth (the first made among equals); none when there is none.
  /// Valid for the current call only.
  static Camera* main(Engine& engine);

  /// Always false: every camera here projects in perspective.
  bool orthographic() const { return false; }
  float fieldOfView() const { return s_.fieldOfView; }
  void setFieldOfView(float degrees) { s_.fieldOfView = degrees; }
  float nearClipPlane() const { return s_.nearClipPlane; }
  void setNearClipPlane(float d) { s_.nearClipPlane = d; }
  float farClipPlane() const { return s_.farClipPlane; }
  void setFarClipPlane(float d) { s_.farClipPlane = d; }
  Color backgroundColor() const { return s_.backgroundColor; }
  void setBackgroundColor(Color c) { s_.backgroundColor = c; }
  int depth() const { return s_.depth; }
  void setDepth(int depth) { s_.depth = depth; }
  LayerMask cullingMask() const { return s_.cullingMask; }
  void setCullingMask(LayerMask mask) { s_.cullingMask = mask; }

  /// Screen width over height.
  float aspect() const;
  /// World to camera space (x right, y up, z forward).
  Mat4 viewMatrix() const;
  /// Camera space to GL clip space.
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

  /// x and y in [0, 1] across the view (origin bottom-left), z the distance in front of the camera
  /// (negative behind it, where x and y are mirrored).
  Vec3 worldToViewportPoint(Vec3 world) const;
  /// The same in screen pixels, origin bottom-left.
  Vec3 worldToScreenPoint(Vec3 world) const;
  /// The world point at a viewport position and distance z in front of the camera.
  Vec3 viewportToWorldPoint(Vec3 viewport) const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class Renderer;

  CameraSettings s_;
  std::uint64_t serial_;  // creation order, for ties between equal depths
  std::int64_t slot_ = -1;
};

}  // namespace engine
