#include "game/scene/CameraRigSelector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "game/actors/ActorBase.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/match/ActorManager.h"

namespace game {

void CameraRigSelector::lateUpdate() {
  auto* follow = getComponent<engine::CameraFollow>();
  if (!follow) return;
  ActorManager* am = ActorManager::Instance.get();
  engine::Ref<engine::Transform> want = titleRig;
  bool inMatch = am && am->jpc && am->jpc->vcamPlayer;
  if (inMatch) want = am->jpc->vcamPlayer;
  if (want != current_) {
    bool first = !current_;
    current_ = want;
    follow->setRig(want.get(), first);
  }

  float dt = engine().time().deltaTime();
  int kills = am ? am->killCount : 0;
  if (kills > kills_) shakeLeft_ = shakeSeconds;
  kills_ = kills;

  // The shift moves the picture, not the view's angle: along the camera's own down axis, by the
  // share of the visible height at the team's distance. Eased, so switching rigs does not jump.
  float target = 0.0f;
  auto* cam = getComponent<engine::Camera>();
  if (inMatch && cam && am->playerActor) {
    float distance = glm::distance(want->position(), am->PlayerPos());
    float visibleHeight = 2.0f * distance * std::tan(glm::radians(cam->fieldOfView() * 0.5f));
    target = framingRaise * visibleHeight;
  }
  raise_ += (target - raise_) * (1.0f - std::exp(-4.0f * dt));
  engine::Vec3 up = transform().rotation() * engine::Vec3(0, 1, 0);
  engine::Vec3 right = transform().rotation() * engine::Vec3(1, 0, 0);
  engine::Vec3 offset = -up * raise_;

  if (shakeLeft_ > 0.0f) {
    shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
    // A fixed wobble, fading out: no draw from the game's random sequence, so runs stay repeatable.
    float t = shakeSeconds - shakeLeft_;
    float fade = shakeLeft_ / shakeSeconds;
    offset += (right * std::sin(t * 95.0f) + up * std::sin(t * 71.0f + 1.3f)) * (shakeSize * fade);
  }
  follow->setOffset(offset);
}

}  // namespace game
