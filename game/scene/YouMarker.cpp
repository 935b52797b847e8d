/*
 * Projects a point above the player's master onto the screen each frame and moves the label there,
 * hiding the label when there is no running match, living player or main camera.
 */
#include "game/scene/YouMarker.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "game/actors/ActorBase.h"
#include "game/match/ActorManager.h"

namespace game {

void YouMarker::lateUpdate() {
  if (!label) return;
  ActorManager* am = ActorManager::Instance.get();
  engine::Camera* cam = engine::Camera::main(engine());
  bool show = am && am->inGame && am->playerActor && am->playerActor->IsAlive() && cam;
  label->setActive(show);
  // Past this point am, its playerActor and cam are known to be set.
  if (!show) return;
  engine::Vec3 at = cam->worldToScreenPoint(am->PlayerPos() + engine::Vec3(0, height, 0));
  // Behind the camera the projection mirrors; nothing to point at then.
  if (at.z <= 0) return;
  label->transform().setPosition({at.x, at.y, 0});
}

}  // namespace game
