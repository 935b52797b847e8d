/*
 * Shifts the button group down by kTallDrop, once, when CameraManager's IsIPhoneX returns true.
 */
#include "game/scene/TitleButtonsFit.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/services/CameraManager.h"

namespace game {

void TitleButtonsFit::start() {
  // Without a CameraManager the group stays where it was laid out.
  if (!CameraManager::Instance || !CameraManager::Instance->IsIPhoneX()) return;
  if (auto* rect = gameObject().getComponent<engine::RectTransform>())
    rect->setAnchoredPosition(rect->anchoredPosition() - engine::Vec2(0, kTallDrop));
}

}  // namespace game
