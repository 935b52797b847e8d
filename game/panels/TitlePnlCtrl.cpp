/*
 * Wires the title's two buttons to the match and skin singletons, and switches the panel's object
 * on and off; showing it also reports the screen as "title".
 */
#include "game/panels/TitlePnlCtrl.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/match/ActorManager.h"
#include "game/panels/ScreenEvents.h"
#include "game/progress/SkinManager.h"

namespace game {

void TitlePnlCtrl::start() {
  if (startBtn)
    startBtn->onClick().subscribe([](const engine::Unit&) {
      // Looked up at click time, so a click does nothing while no instance exists.
      if (ActorManager::Instance) ActorManager::Instance->startGame();
    });
  if (changeSkinBtn)
    changeSkinBtn->onClick().subscribe([](const engine::Unit&) {
      if (SkinManager::Instance) SkinManager::Instance->showSkinPnl();
    });
}

void TitlePnlCtrl::showPnl() {
  gameObject().setActive(true);
  ScreenEvents::opened(engine(), "title");
}
void TitlePnlCtrl::hidePnl() {
  gameObject().setActive(false);
}

}  // namespace game
