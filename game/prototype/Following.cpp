#include "game/prototype/Following.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/NavMeshAgent.h"

namespace game {

void Following::start() {
  animator = getComponent<engine::Animator>();
  agent = getComponent<engine::NavMeshAgent>();
}

void Following::update() {
  // Without its target, its agent or its animator there is nothing it can do.
  if (!player || !agent || !animator) return;
  agent->setDestination(player->transform().position());
  float d = agent->remainingDistance();
  if (d < arrivedDistance) {
    agent->stop();
    animator->setFloat("Speed", 0.0f);
  } else if (agent->remainingDistance() > followDistance) {
    agent->resume();
    animator->setFloat("Speed", glm::length(agent->desiredVelocity()));
  }
}

}  // namespace game
