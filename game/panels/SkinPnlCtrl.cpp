/*
 * Runs the skin panel on top of SkinManager, which holds the balance, the selected skin and the
 * unlocks. Taps on tiles and on the draw button are forwarded there, and the labels, marks and
 * shade are then read back from it. A tile's index in skinBtns serves as its skin ID throughout,
 * so the list's order matters.
 */
#include "game/panels/SkinPnlCtrl.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/timing/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/match/ActorManager.h"
#include "game/panels/CoinCount.h"
#include "game/panels/ScreenEvents.h"
#include "game/panels/SkinBtnCtrl.h"
#include "game/progress/SkinManager.h"
#include "game/services/SoundManager.h"

namespace game {

namespace {
constexpr float kCountDownSeconds = 0.5f;
constexpr float kScrollSeconds = 0.4f;
constexpr float kConfettiSeconds = 3.0f;
const engine::Vec3 kConfettiOffset{0.0f, 1.4f, 0.0f};
}  // namespace

void SkinPnlCtrl::start() {
  SkinManager* skins = SkinManager::Instance.get();
  if (backBtn)
    backBtn->onClick().subscribe([](const engine::Unit&) {
      if (SkinManager::Instance) SkinManager::Instance->hideSkinPnl();
    });
  engine::Ref<SkinPnlCtrl> self(this);
  for (std::size_t i = 0; i < skinBtns.size(); ++i)
    if (skinBtns[i])
      skinBtns[i]->OnClick().subscribe([self, i](const engine::Unit&) {
        if (self) self->onSkinBtn(static_cast<int>(i));
      });
  if (getSkinBtn)
    getSkinBtn->onClick().subscribe([self](const engine::Unit&) {
      if (self) self->onGetSkin();
    });
  // With no SkinManager the count is 0, so the loop below hides every tile.
  std::size_t sprites = skins ? skins->skinList.size() : 0;
  for (std::size_t i = 0; i < skinBtns.size(); ++i) {
    SkinBtnCtrl* btn = skinBtns[i].get();
    if (!btn) continue;
    // A scene with more buttons than skins: the extra ones have nothing to show or select.
    if (i >= sprites) {
      btn->gameObject().setActive(false);
      continue;
    }
    if (btn->skinImg) btn->skinImg->sprite = skins->skinList[i];
  }
}

void SkinPnlCtrl::onSkinBtn(int skinID) {
  SkinManager* skins = SkinManager::Instance.get();
  if (!skins) return;
  // A locked skin is only logged; the selection stays as it was.
  if (!skins->checkSkinIsUnlocked(skinID)) {
    engine::Log::info("スキンはロックされています");
    return;
  }
  skins->setCrntSkinID(skinID);
}

void SkinPnlCtrl::onGetSkin() {
  SkinManager* skins = SkinManager::Instance.get();
  if (!skins) return;
  // Read before the draw, so that the count-down can start from the balance the player last saw.
  int old = skins->coinNum;
  if (skins->getNewRandomSkin()) {
    SoundManager::cue(SoundManager::Cue::Draw);
    countDownCoin(old);
    // Scrolls as well, bringing the strip to the skin selected after the draw.
    updateSkinBtns(true);
    if (ActorManager::Instance)
      destroy(ActorManager::Instance->createConfettiFx(kConfettiOffset), kConfettiSeconds);
  }
  // The badge and the shade are brought up to date after a refused draw too.
  skins->checkGachaBadge();
  refreshGetSkinBtn();
}

void SkinPnlCtrl::showPnl() {
  updateCoin();
  updateSkinBtns(false);
  refreshGetSkinBtn();
  gameObject().setActive(true);
  ScreenEvents::opened(engine(), "skins");
}

void SkinPnlCtrl::hidePnl() {
  gameObject().setActive(false);
}

void SkinPnlCtrl::updateCoin() {
  if (coinText && SkinManager::Instance) coinText->setText(std::to_string(SkinManager::Instance->coinNum));
}

// The marks are set anew on every tile, so the previously selected one loses its mark in the same
// pass.
void SkinPnlCtrl::updateSkinBtns(bool scroll) {
  SkinManager* skins = SkinManager::Instance.get();
  if (!skins) return;
  for (std::size_t i = 0; i < skinBtns.size(); ++i) {
    int id = static_cast<int>(i);
    if (skinBtns[i]) skinBtns[i]->setBtn(skins->checkSkinIsUnlocked(id), id == skins->crntSkinID);
    if (scroll && id == skins->crntSkinID) scrollTo(id);
  }
}

// The index wraps every 17 tiles. Within a run, places 0 to 2 rest at the start and 14 to 16 at
// the end; those between are spread evenly from 0.071 to 0.928. Index 8 gives 5 / 10 * 0.857 +
// 0.071 = 0.4995, about the middle, and index 20 wraps to 3 and gives 0.071.
float SkinPnlCtrl::scrollTarget(int index) {
  int m = index % 17;
  if (m < 3) return 0.0f;
  if (m > 13) return 1.0f;
  return static_cast<float>(m - 3) / 10.0f * 0.857f + 0.071f;
}

void SkinPnlCtrl::scrollTo(int index) {
  if (!scrollRect) return;
  // A glide still running is finished first, so two never pull the strip at once.
  engine::Tween::complete(*scrollRect, false);
  engine::Tween::horizontalNormalizedPos(*scrollRect, scrollTarget(index), kScrollSeconds);
}

void SkinPnlCtrl::countDownCoin(int oldCoinNum) {
  // Stops an earlier count, which would otherwise go on writing its own numbers into coinText.
  countDownTwn.kill(false);
  if (!SkinManager::Instance) return;
  engine::Ref<engine::Text> label = coinText;
  countDownTwn = CoinCount::start(*this, oldCoinNum, SkinManager::Instance->coinNum, kCountDownSeconds,
                                  [label](int value) {
                                    if (label) label->setText(std::to_string(value));
                                  });
}

void SkinPnlCtrl::resetSkinBtns() {
  skinBtns.clear();
  if (!skinBtnContainer) return;
  // A child without a SkinBtnCtrl is skipped and takes no place, so the next tile gets the ID it
  // would have had.
  for (int i = 0; i < skinBtnContainer->childCount(); ++i)
    if (auto* btn = skinBtnContainer->getChild(i).gameObject().getComponent<SkinBtnCtrl>())
      skinBtns.emplace_back(btn);
}

void SkinPnlCtrl::refreshGetSkinBtn() {
  SkinManager* skins = SkinManager::Instance.get();
  if (!getSkinBtnShade || !skins) return;
  bool anyLocked = false;
  for (int id = 0; id < static_cast<int>(skins->skinList.size()) && !anyLocked; ++id)
    anyLocked = !skins->checkSkinIsUnlocked(id);
  // The shade is off only when some skin is still locked and the balance covers the cost; a
  // balance exactly equal to the cost is enough.
  getSkinBtnShade->setActive(!(anyLocked && skins->coinNum >= skins->getGachaCost()));
}

}  // namespace game
