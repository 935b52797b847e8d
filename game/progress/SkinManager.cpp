/*
 * Loads the player's coins and selected skin at start, then mirrors each change into the key-value
 * store through one write-and-save helper. A draw checks the balance, picks a locked skin,
 * unlocks, pays and selects within one batch, and announces the ID last. The match singleton and
 * the skin panel are checked before use, so progress still works while they are absent.
 */
#include "game/progress/SkinManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Singleton.h"
#include "engine/render/Sprite.h"
#include "game/match/ActorManager.h"
#include "game/panels/SkinPnlCtrl.h"
#include "game/panels/TitlePnlCtrl.h"

namespace game {

namespace {
const char* kCoinKey = "COIN_NUM";
const char* kCurrentSkinKey = "CURRENT_PLAYER_SKIN";

// Callers add or subtract in 64 bits first, so the true result exists before it is clamped:
// 2147483600 + 100 gives 2147483700, which comes back as 2147483647.
int saturated(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void SkinManager::awake() {
  engine::claimSingleton(Instance, *this, engine::DuplicateRemoval::Component);
}

void SkinManager::start() {
  // A duplicate that lost the claim in awake must not load or write the shared progress.
  if (Instance.get() != this) return;
  unlockSkin(0);
  int stored = engine().prefs().getInt(kCurrentSkinKey, 0);
  // A store edited by hand, or a skin list shortened in a later build: wear skin 0 rather than a
  // skin that is not there, and keep the store in step.
  if (stored != 0 && (stored < 0 || stored >= static_cast<int>(skinList.size()))) {
    engine::Log::info("CURRENT_PLAYER_SKIN " + std::to_string(stored) + " is not a skin of this build (" +
                      std::to_string(skinList.size()) + " skins); skin 0 is selected");
    stored = 0;
  }
  // Goes through the setter so that the face and the panel follow; this also writes a corrected
  // selection back.
  setCrntSkinID(stored);
  engine().prefs().keepInRange(kCoinKey, 0, std::numeric_limits<int>::max());
  coinNum = engine().prefs().getInt(kCoinKey, 0);
}

void SkinManager::write(const char* key, int value) {
  engine::Prefs& prefs = engine().prefs();
  prefs.setInt(key, value);
  // A failed save is logged by the store and retried with the next one; the value stays in memory.
  prefs.save();
}

void SkinManager::unlockSkin(int skinID) {
  write(unlockKey(skinID).c_str(), 1);
}

bool SkinManager::checkSkinIsUnlocked(int skinID) const {
  // A missing key reads as 0, so a skin counts as locked until exactly 1 is stored.
  return engine().prefs().getInt(unlockKey(skinID), 0) == 1;
}

void SkinManager::setCrntSkinID(int skinID) {
  // Set before the calls below, so whatever they read from here is already the new skin. The ID is
  // not range-checked; callers pass a valid index.
  crntSkinID = skinID;
  if (ActorManager::Instance) ActorManager::Instance->setPlayerTeamFace();
  if (skinPnl) skinPnl->updateSkinBtns(false);
  write(kCurrentSkinKey, crntSkinID);
}

std::shared_ptr<engine::Texture2D> SkinManager::getSkinTexture(int skinID) const {
  if (skinID < 0 || skinID >= static_cast<int>(skinList.size()) ||
      !skinList[static_cast<std::size_t>(skinID)])
    return nullptr;
  return skinList[static_cast<std::size_t>(skinID)]->texture();
}

std::shared_ptr<engine::Texture2D> SkinManager::getRandomSkinTexture() {
  if (skinList.empty()) return nullptr;
  // Draws from the whole list, locked skins included; an empty slot gives null.
  return getSkinTexture(engine().random().range(0, static_cast<int>(skinList.size())));
}

void SkinManager::addCoin(int num) {
  coinNum = saturated(static_cast<std::int64_t>(coinNum) + num);
  write(kCoinKey, coinNum);
}

bool SkinManager::useCoin(int num) {
  // Refuses without touching the balance or the store; a balance equal to the price is enough and
  // leaves 0.
  if (coinNum < num) return false;
  coinNum = saturated(static_cast<std::int64_t>(coinNum) - num);
  write(kCoinKey, coinNum);
  return true;
}

int SkinManager::getNewRandomSkinID() {
  std::vector<int> locked;
  for (int id = 0; id < static_cast<int>(skinList.size()); ++id)
    if (!checkSkinIsUnlocked(id)) locked.push_back(id);
  if (locked.empty()) return -1;
  return locked[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(locked.size())))];
}

bool SkinManager::getNewRandomSkin() {
  // Tested before the pick, so a refused draw for lack of coins takes nothing from the random
  // generator.
  if (coinNum < kGachaCost) {
    engine::Log::info("コインが足りません");
    return false;
  }
  int id = getNewRandomSkinID();
  if (id == -1) {
    engine::Log::info("スキンはすべて入手済です");
    return false;
  }
  {
    // Unlock, payment and selection reach the file together: a kill in between must leave neither
    // a free skin nor coins taken for nothing.
    engine::Prefs::Batch batch(engine().prefs());
    unlockSkin(id);
    // The result can be ignored: the balance was checked above and nothing in between changes it.
    useCoin(kGachaCost);
    setCrntSkinID(id);
  }
  engine::Log::info("skin" + std::to_string(id) + " をアンロックしました");
  // Sent after the batch's scope has ended, so subscribers run with the unlock, balance and
  // selection already settled.
  drawn_.onNext(id);
  return true;
}

bool SkinManager::checkGachaBadge() {
  // The pick serves only as a test for a locked skin and its ID is dropped, yet it still advances
  // the random generator when one is left.
  bool show = getNewRandomSkinID() != -1 && coinNum >= kGachaCost;
  ActorManager* am = ActorManager::Instance.get();
  if (am && am->titlePnl && am->titlePnl->changeSkinBadge) am->titlePnl->changeSkinBadge->setActive(show);
  return show;
}

void SkinManager::showSkinPnl() {
  ActorManager* am = ActorManager::Instance.get();
  if (am && am->TitleLogoOnGround) am->TitleLogoOnGround->setActive(false);
  if (am) am->hideTitle();
  if (skinPnl) skinPnl->showPnl();
  if (SkinActor) SkinActor->setActive(true);
}

void SkinManager::hideSkinPnl() {
  if (SkinActor) SkinActor->setActive(false);
  if (skinPnl) skinPnl->hidePnl();
  // Closing the panel restarts through the match singleton, rather than undoing the title changes
  // made on opening.
  if (ActorManager::Instance) ActorManager::Instance->restart();
}

}  // namespace game
