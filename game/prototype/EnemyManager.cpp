/*
 * Destroys its own object on trigger contact with an object named exactly "Player".
 */
#include "game/prototype/EnemyManager.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace game {

void EnemyManager::onTriggerEnter(engine::Collider& col) {
  if (col.gameObject().name() == "Player") destroy(gameObject());
}

}  // namespace game
