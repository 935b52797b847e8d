#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace game {

/// Classifies the screen's shape once, when the scene is made, and raises the title's camera rig on
/// screens taller than 16:9. A later rotation or resize leaves the measured values as they are.
class CameraManager : public engine::Component {
 public:
  CameraManager() : Component(Callbacks::StartOnly) {}

  static inline engine::Ref<CameraManager> Instance;

  engine::Ref<engine::Camera> mainCam;
  /// Screen size in pixels and height over width, as measured at creation.
  float Height = 0.0f;
  float Width = 0.0f;
  float Rate = 0.0f;
  /// The title's camera rig.
  engine::Ref<engine::Transform> vcamMain;

  bool IsPortrait() const { return Height >= Width; }
  bool IsLandscape() const { return Height < Width; }
  /// Taller than 16:9 in portrait (18:9 and up): the camera rigs rise 6.5 units to keep the team framed.
  bool IsIPhoneX() const { return Rate > 1.78f; }
  void SetCamSize() {}
  void test();

  void awake() override;
  void start() override;
};

}  // namespace game
