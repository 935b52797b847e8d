#include "game/scene/CameraRigSelector.h"

#include "engine/core/GameObject.h"
#include "engine/render/CameraFollow.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/match/ActorManager.h"

namespace game {

void CameraRigSelector::lateUpdate() {
  engine::Ref<engine::Transform> want = titleRig;
  if (ActorManager* am = ActorManager::Instance.get(); am && am->jpc && am->jpc->vcamPlayer)
    want = am->jpc->vcamPlayer;
  if (want == current_) return;
  auto* follow = getComponent<engine::CameraFollow>();
  if (!follow) return;
  bool first = !current_;
  current_ = want;
  follow->setRig(want.get(), first);
}

}  // namespace game
