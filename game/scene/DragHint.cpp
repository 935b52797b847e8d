/*
 * Shows and swings the drag hint each frame, and keeps it hidden once the player has steered in a
 * match.
 */
#include "game/scene/DragHint.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/match/ActorManager.h"

namespace game {

void DragHint::update() {
  ActorManager* am = ActorManager::Instance.get();
  bool playing = am && am->inGame;
  if (playing && joystick && glm::length(joystick->direction()) > dragThreshold) steered_ = true;
  bool show = playing && !steered_ && engine().prefs().getInt(ActorManager::kPlayCountKey, 0) == 0;
  if (hint) hint->setActive(show);
  if (!show) {
    // Restarting the clock makes the next showing begin with the hand in the middle.
    t_ = 0.0f;
    return;
  }
  // At 0.8 swings a second, one full swing takes 1.25 s.
  t_ += engine().time().deltaTime();
  if (hand)
    if (auto* rt = hand->gameObject().getComponent<engine::RectTransform>())
      rt->setAnchoredPosition({swing * std::sin(t_ * swingRate * 6.2831853f), rt->anchoredPosition().y});
}

}  // namespace game
