#include "game/progress/SkinManager.h"

#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Singleton.h"
#include "engine/render/Sprite.h"
#include "game/match/ActorManager.h"
#include "game/panels/TitlePnlCtrl.h"

namespace game {

void SkinManager::awake() {
  if (!engine::claimSingleton(Instance, *this, engine::DuplicateRemoval::Component)) return;
  engine::Prefs& prefs = engine().prefs();
  prefs.keepInRange("COIN_NUM", 0, std::numeric_limits<int>::max());
  coinNum = prefs.getInt("COIN_NUM", 0);
  crntSkinID = prefs.getInt("CURRENT_PLAYER_SKIN", 0);
  if (crntSkinID < 0 || crntSkinID >= static_cast<int>(skinList.size())) crntSkinID = 0;
}

std::shared_ptr<engine::Texture2D> SkinManager::getSkinTexture(int skinID) const {
  if (skinID < 0 || skinID >= static_cast<int>(skinList.size()) ||
      !skinList[static_cast<std::size_t>(skinID)])
    return nullptr;
  return skinList[static_cast<std::size_t>(skinID)]->texture();
}

std::shared_ptr<engine::Texture2D> SkinManager::getRandomSkinTexture() {
  if (skinList.empty()) return nullptr;
  return getSkinTexture(engine().random().range(0, static_cast<int>(skinList.size())));
}

void SkinManager::addCoin(int amount) {
  coinNum += amount;
  engine::Prefs& prefs = engine().prefs();
  prefs.setInt("COIN_NUM", coinNum);
  prefs.save();
}

void SkinManager::checkGachaBadge() {
  ActorManager* am = ActorManager::Instance.get();
  if (!am || !am->titlePnl || !am->titlePnl->changeSkinBadge) return;
  am->titlePnl->changeSkinBadge->setActive(coinNum >= kGachaCost);
}

void SkinManager::showSkinPnl() {
  engine::Log::info("skin panel: not available yet");
}

}  // namespace game
