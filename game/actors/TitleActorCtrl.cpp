/*
 * Alternates between walking and resting: updateTarget() picks a point, approachTarget() walks
 * there and starts the rest timer, and the frame subscription picks the next point once the timer
 * has run out.
 */
#include "game/actors/TitleActorCtrl.h"

#include "engine/core/Engine.h"
#include "engine/timing/Streams.h"

namespace game {

void TitleActorCtrl::start() {
  engine::Streams::updateAsObservable(*this).subscribe([this](const engine::Unit&) {
    if (IsApproaching)
      approachTarget();
    else if (searchTimer > 0)
      searchTimer -= engine().time().deltaTime();
    else
      updateTarget();
  });
  updateTarget();
}

void TitleActorCtrl::updateTarget() {
  engine::Vec2 p = engine().random().insideUnitCircle();
  targetPos = {p.x * circleSize, 0.0f, p.y * circleSize};
  IsApproaching = true;
}

void TitleActorCtrl::approachTarget() {
  engine::Vec3 here = transform().position();
  engine::Vec3 delta = targetPos - here;
  // Compares squared distance, so arrival means being within about 0.32 units; a zero threshold
  // could be overstepped forever.
  if (glm::dot(delta, delta) < 0.1f) {
    IsApproaching = false;
    searchTimer = stopTime;
    return;
  }
  engine::Vec3 step = engine::normalizedOrZero(delta) * engine().time().deltaTime() * moveSpeed;
  transform().setPosition({here.x + step.x, here.y, here.z + step.z});
}

}  // namespace game
