#include "game/prototype/PlayerManager.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace game {

void PlayerManager::onTriggerEnter(engine::Collider& col) {
  if (col.gameObject().name() != "Enemy") return;
  // Once every companion is out there is no next one: the contact changes nothing.
  if (TsureNum >= static_cast<int>(Tsure.size())) return;
  if (engine::GameObject* next = Tsure[static_cast<std::size_t>(TsureNum)].get()) next->setActive(true);
  ++TsureNum;
}

}  // namespace game
