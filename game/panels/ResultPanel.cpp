#include "game/panels/ResultPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/match/ActorManager.h"
#include "game/progress/SkinManager.h"
#include "game/services/SoundManager.h"

namespace game {

void ResultPanel::show(engine::GameObject& panel, engine::Text* coinText, engine::Text* earnedCoinText) {
  panel.setActive(true);
  int earned = ActorManager::Instance ? ActorManager::Instance->addEarnedCoin() : 0;
  if (earnedCoinText) earnedCoinText->setText("+" + std::to_string(earned));
  SoundManager::cue(SoundManager::Cue::CoinCount, earned);
  if (coinText && SkinManager::Instance) coinText->setText(std::to_string(SkinManager::Instance->coinNum));
}

void ResultPanel::wireBack(engine::GameObject& panel, engine::Button* backToTitleBtn) {
  if (!backToTitleBtn) return;
  engine::Ref<engine::GameObject> self(panel);
  backToTitleBtn->onClick().subscribe([self](const engine::Unit&) {
    if (ActorManager::Instance) ActorManager::Instance->restart();
    if (self) self->setActive(false);
  });
}

}  // namespace game
