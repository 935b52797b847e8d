/*
 * Claims the shared instance, sets the time scale to 0 or 1, queues a reload of "Main", and counts
 * what GetAllChildren collects.
 */
#include "game/prototype/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Singleton.h"
#include "game/actors/GetAllChildren.h"

namespace game {

void GameManager::awake() {
  // A losing duplicate is removed with its whole object, not just this component.
  if (!engine::claimSingleton(instance, *this, engine::DuplicateRemoval::Object)) return;
}

void GameManager::Speed0() {
  engine().time().setTimeScale(0.0f);
}
void GameManager::Speed1() {
  engine().time().setTimeScale(1.0f);
}
void GameManager::Reset() {
  engine().loadSceneAtEndOfFrame("Main");
}

int GameManager::GetChildrenNum(const engine::GameObject& obj) const {
  return static_cast<int>(GetAllChildren::GetAll(obj).size());
}

}  // namespace game
