#include "game/prototype/PlayerController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void PlayerController::onTriggerEnter(engine::Collider& col) {
  engine::GameObject& obj = col.gameObject();
  // Two separate rules: a name with both words is taken in twice, which changes nothing the second time.
  if (obj.name().find("Mob") != std::string::npos) takeIn(obj);
  if (obj.name().find("Enemy") != std::string::npos) takeIn(obj);
}

void PlayerController::takeIn(engine::GameObject& obj) {
  // An object above this one in the tree cannot become its child.
  if (&obj == &gameObject() || transform().isChildOf(obj.transform())) return;
  obj.transform().setParent(&transform(), true);
  if (auto* r = obj.getComponent<engine::MeshRenderer>()) r->setMaterial(PlayerMaterial);
}

}  // namespace game
