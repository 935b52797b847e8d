/*
 * Connects the win panel to the shared ResultPanel helpers, handing them its own button and texts;
 * hiding just deactivates the object.
 */
#include "game/panels/ClearPnlCtrl.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/panels/ResultPanel.h"

namespace game {

void ClearPnlCtrl::start() {
  ResultPanel::wireBack(gameObject(), backToTitleBtn.get());
}
void ClearPnlCtrl::showPnl() {
  ResultPanel::show(gameObject(), coinText.get(), earnedCoinText.get());
}
void ClearPnlCtrl::hidePnl() {
  gameObject().setActive(false);
}

}  // namespace game
