/*
 * Hands the loss panel's own object, button and coin labels to ResultPanel's shared code; only
 * hiding, which deactivates the object, is done here.
 */
#include "game/panels/GameoverPnlCtrl.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/panels/ResultPanel.h"

namespace game {

void GameoverPnlCtrl::start() {
  ResultPanel::wireBack(gameObject(), backToTitleBtn.get());
}
void GameoverPnlCtrl::showPnl() {
  ResultPanel::show(gameObject(), coinText.get(), earnedCoinText.get());
}
void GameoverPnlCtrl::hidePnl() {
  gameObject().setActive(false);
}

}  // namespace game
