/*
 * Polls the balance in the late update and sets the text only when the number has changed.
 */
#include "game/scene/CoinBalanceLabel.h"

#include <string>

#include "engine/ui/Text.h"
#include "game/progress/SkinManager.h"

namespace game {

void CoinBalanceLabel::lateUpdate() {
  if (!label || !SkinManager::Instance) return;
  int coins = SkinManager::Instance->coinNum;
  // Empty at first, so even a balance of 0 is written once.
  if (shown_ == coins) return;
  shown_ = coins;
  label->setText(std::to_string(coins));
}

}  // namespace game
