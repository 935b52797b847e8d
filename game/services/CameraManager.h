#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

/// Screen-shape adaptation of the cameras.
class CameraManager : public engine::Component {
 public:
  CameraManager() : Component(Callbacks::StartOnly) {}

  static inline engine::Ref<CameraManager> Instance;

  void awake() override;
  /// Height over width of the screen.
  float Rate() const;
  /// A tall (notched) phone screen.
  bool IsIPhoneX() const { return Rate() > 1.78f; }
};

}  // namespace game
