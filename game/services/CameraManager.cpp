#include "game/services/CameraManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Singleton.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

namespace game {

void CameraManager::awake() {
  // A duplicate measures too: its object only goes at the end of the frame.
  engine::claimSingleton(Instance, *this, engine::DuplicateRemoval::Object);
  mainCam = engine::Camera::main(engine());
  auto& screen = engine().system<engine::Screen>();
  Height = static_cast<float>(screen.height());
  Width = static_cast<float>(screen.width());
  Rate = static_cast<float>(screen.height()) / static_cast<float>(screen.width());
}

void CameraManager::start() {
  // A duplicate on its way out leaves the rig to the instance, which raises it once.
  if (Instance.get() != this) return;
  if (IsIPhoneX() && vcamMain)
    vcamMain->setLocalPosition(vcamMain->localPosition() + engine::Vec3(0, 6.5f, 0));
}

void CameraManager::test() {
  if (mainCam) static_cast<void>(mainCam->orthographic());
}

}  // namespace game
