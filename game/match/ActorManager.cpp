/*
 * Runs the match from the title through play to the result and back. start shows the title and
 * sets up the mob timer and the per-frame clock, which both act only while inGame is set.
 * startGame clears the last outcome and builds the teams; masterDied then leads to endGame, at
 * once for the player and after a one-frame check for enemies. matchEnded_ lets only the first
 * endGame through, and restart empties the scene parents before the title returns.
 */
#include "game/match/ActorManager.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Singleton.h"
#include "engine/platform/Device.h"
#include "engine/timing/Streams.h"
#include "engine/timing/Tween.h"
#include "engine/ui/Text.h"
#include "game/actors/ActorBase.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/match/CoinPopupCtrl.h"
#include "game/panels/ClearPnlCtrl.h"
#include "game/panels/GameoverPnlCtrl.h"
#include "game/panels/ScreenEvents.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/progress/GameSettings.h"
#include "game/progress/SkinManager.h"
#include "game/services/AdManager.h"
#include "game/services/FirebaseManager.h"
#include "game/services/SoundManager.h"

namespace game {

namespace {
std::string killLabel(int kills) {
  return "<size=40>x </size>" + std::to_string(kills);
}

// Counting upward works because destroy only queues an object: the children keep their places
// until the end of the frame, so no index is skipped.
void destroyChildren(engine::Engine& engine, const engine::Ref<engine::Transform>& parent) {
  if (!parent) return;
  for (int i = 0; i < parent->childCount(); ++i) engine.destroy(parent->getChild(i).gameObject());
}
}  // namespace

void ActorManager::awake() {
  if (!engine::claimSingleton(Instance, *this, engine::DuplicateRemoval::Object)) return;
}

void ActorManager::start() {
  // A duplicate that lost the claim in awake may still get here before it is removed; it must not
  // open the title or start a second set of timers.
  if (Instance.get() != this) return;
  engine().prefs().keepInRange(kPlayCountKey, 0, std::numeric_limits<int>::max());
  showTitle(true);

  // The interval is made from the engine, not from this component, so its callbacks hold a Ref.
  // The filter tests it first, which lets the subscriber dereference it.
  engine::Ref<ActorManager> self(this);
  mobSpawnTimer = engine::Streams::interval(engine(), mobSpawnInterval)
                      .where([self](const long&) { return self && self->inGame; })
                      .subscribe([self](const long&) { self->createMobFromSky(); });
  engine::Streams::updateAsObservable(*this)
      .where([this](const engine::Unit&) { return inGame; })
      .subscribe([this](const engine::Unit&) {
        crntTime += engine().time().deltaTime();
        updateClock();
        shrinkBoxWall();
      });
}

// Each run adds a demo team and mobs under TitleActor, so an unforced call returns while the panel
// is already active. start forces it, since the panel may be active from the beginning.
void ActorManager::showTitle(bool force) {
  if (!force && titlePnl && titlePnl->gameObject().activeSelf()) return;
  setPlayerTeamFace();
  randomEnemyTeamFace();
  if (SkinManager::Instance) SkinManager::Instance->checkGachaBadge();
  if (TitleLogoOnGround) TitleLogoOnGround->setActive(true);
  if (titlePnl) titlePnl->showPnl();
  if (!TitleActor) return;
  TitleActor->setActive(true);
  engine().instantiate(titleActorPrefab, engine::Vec3(0.0f), engine::kIdentityRotation,
                       &TitleActor->transform());
  CreateMobsAroundPlayer(TitleActor->transform(), 70, 2, 26);
}

void ActorManager::hideTitle() {
  if (titlePnl) titlePnl->hidePnl();
  if (!TitleActor) return;
  // Queued first, the title's mobs are known to be leaving while they are switched off, and their
  // renderers keep no box for later.
  destroyChildren(engine(), engine::Ref<engine::Transform>(TitleActor->transform()));
  TitleActor->setActive(false);
}

void ActorManager::startGame() {
  hideTitle();
  // This mode returns before inGame is set, so it starts neither the clock nor the mob timer.
  if (EnemyCreateMode) {
    engine::Log::error("敵作成モードが有効です！！");
    createEmptyEnemy();
    if (headerPnl) headerPnl->setActive(true);
    return;
  }
  // The last match's outcome is cleared before the teams are built. The kill count and earned
  // coins are not reset here: restart and addEarnedCoin do that.
  crntTime = 0.0f;
  wallIndex = 0;
  matchEnded_ = false;
  resultRank_ = 0;
  crushedByTeam_ = -1;
  crushedByName_.clear();
  resetBoxWall();
  inGame = true;
  initScoreBoard();
  if (scoreBoard) scoreBoard->setActive(true);
  createPlayer();
  createEnemies();
  engine::startRoutine(*this, createMobsAsync(mobCount));
  if (headerPnl) headerPnl->setActive(true);
  if (MobParent) CreateMobsAroundPlayer(*MobParent, 30, 2, 10);
  ScreenEvents::opened(engine(), "match");
}

void ActorManager::updateClock() {
  if (!timerText) return;
  // Rounding up keeps the last second visible: 0.3 s left shows 00:01 and 59.2 s shows 01:00.
  // Reaching zero changes only the label; the match is not ended here.
  int s = static_cast<int>(std::ceil(matchTime - crntTime));
  if (s <= 0) {
    timerText->setText("00:00");
    return;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
  timerText->setText(buf);
}

// Takes the death of any team's master. The player's ends the match immediately, while an enemy's
// may count as a kill and then has the survivors checked.
void ActorManager::masterDied(int teamID, int killedBy) {
  if (teamID == 0) {
    // Only the death that decides the match names the killer, so this must come before endGame
    // sets matchEnded_. A killer without a team actor leaves the name empty.
    if (!matchEnded_) {
      crushedByTeam_ = killedBy;
      ActorBase* killer = getTeamActor(killedBy);
      crushedByName_ = killer ? killer->actorName : std::string();
    }
    updateScore();
    endGame(false);
    return;
  }
  // After the loss the enemies fight on behind the panel; their deaths are no kills of this match.
  if (killedBy == 0 && !matchEnded_) {
    ++killCount;
    if (killCountPanel && !killCountPanel->activeSelf()) killCountPanel->setActive(true);
    if (killCountText) killCountText->setText(killLabel(killCount));
    createPopup();
    Vibrate(250);
  }
  engine::startRoutine(*this, checkEnemiesAreAlive());
}

engine::Routine ActorManager::checkEnemiesAreAlive() {
  // The dead master is only queued for removal and still counts as alive in this frame; checking
  // at once would miss the last enemy's death.
  co_await engine::nextFrame();
  updateScore();
  bool anyAlive = false;
  for (auto& e : enemyActor)
    if (e && e->IsAlive()) anyAlive = true;
  // Several masters dying together start several of these routines, and matchEnded_ stops all but
  // the first from ending the match. With no enemy left, the player wins only if still alive.
  if (!anyAlive) endGame(playerActor && playerActor->IsAlive());
}

void ActorManager::endGame(bool win) {
  // A match ends once: a later elimination (the last enemy dying after the player) must not count
  // the match again, report a second rank or advance the advert schedule.
  if (matchEnded_) {
    engine::Log::info(std::string("endGame(") + (win ? "win" : "loss") +
                      ") ignored: this match has already ended");
    return;
  }
  matchEnded_ = true;

  for (auto& wall : boxWalls)
    if (wall) wall->gameObject().setActive(false);

  engine::Prefs& prefs = engine().prefs();
  // Saturating: a count already at the int maximum stays there instead of wrapping negative.
  int n = engine::addSaturated(prefs.getInt(kPlayCountKey, 0), 1);
  prefs.setInt(kPlayCountKey, n);
  prefs.save();
  engine::Log::info("playCount:" + std::to_string(n));

  resultRank_ = rankNow(win);
  // The rank is logged only for the first three matches ever counted in the prefs.
  if (n <= 3 && FirebaseManager::Instance) FirebaseManager::Instance->logRank(resultRank_);

  updateScore();
  inGame = false;
  if (jpc) jpc->isActive = false;

  // A loss panel already on screen outranks a win, and its sound is not played a second time.
  bool lossShowing = gameoverPnl && gameoverPnl->gameObject().activeSelf();
  if (lossShowing || !win) {
    destroyChildren(engine(), PopupParent);
    if (!lossShowing) SoundManager::cue(SoundManager::Cue::Loss);
    if (gameoverPnl) gameoverPnl->showPnl();
  } else {
    Vibrate(1000);
    SoundManager::cue(SoundManager::Cue::Win);
    createConfettiFx(engine::Vec3(0.0f));
    if (clearPnl) clearPnl->showPnl();
  }
  if (AdManager::instance) AdManager::instance->checkInterstitial();
}

// A win is rank 1. After a loss each living enemy ranks ahead of the player, so three survivors
// give rank 4.
int ActorManager::rankNow(bool win) const {
  int rank = 1;
  if (!win)
    for (auto& e : enemyActor)
      if (e && e->IsAlive()) ++rank;
  return rank;
}

void ActorManager::restart() {
  destroyChildren(engine(), ActorParent);
  destroyChildren(engine(), MobParent);
  destroyChildren(engine(), FxParent);
  destroyChildren(engine(), FxCamParent);
  destroyChildren(engine(), PopupParent);
  // The destroyed objects linger until the end of the frame, so the references are dropped now and
  // nothing below reaches the old teams through them.
  playerActor = nullptr;
  enemyActor.clear();
  allActor.clear();
  resetBoxWall();
  if (killCountPanel) killCountPanel->setActive(false);
  killCount = 0;
  if (killCountText) killCountText->setText(killLabel(0));
  showTitle(false);
  if (headerPnl) headerPnl->setActive(false);
}

// Moves the match's coins to the SkinManager and returns the amount. The counter is cleared, so a
// second call pays 0.
int ActorManager::addEarnedCoin() {
  int amount = crntEarnedCoinNum;
  if (SkinManager::Instance) SkinManager::Instance->addCoin(amount);
  crntEarnedCoinNum = 0;
  return amount;
}

void ActorManager::createPopup() {
  if (!PopupParent) return;
  engine::GameObject& popup =
      engine().instantiate(popupPrefab, engine::Vec3(0.0f), engine::kIdentityRotation, PopupParent.get());
  if (auto* label = popup.getComponentInChildren<engine::Text>(true)) label->setText("Kill +1");
  SoundManager::cue(SoundManager::Cue::Kill);
  // Centred on its parent first, so the rise starts there. It reaches 260 after 0.5 s, slowing
  // toward the end, and rests for another second before removal at 1.5 s.
  popup.transform().setLocalPosition(engine::Vec3(0.0f));
  engine::Tween::localMoveY(popup.transform(), 260.0f, 0.5f).setEase(engine::Ease::OutCubic);
  destroy(popup, 1.5f);
}

void ActorManager::createCoinPopup(engine::Vec3 worldPoint, int coins) {
  if (!PopupParent || !coinPopupPrefab) return;
  // Kill popups share this parent, so children without a CoinPopupCtrl are passed over. The first
  // coin popup that accepts the point gets the coins: 3 and then 5 lost close together can share
  // one popup.
  for (int i = 0; i < PopupParent->childCount(); ++i)
    if (auto* near = PopupParent->getChild(i).gameObject().getComponent<CoinPopupCtrl>();
        near && near->takes(worldPoint)) {
      near->add(coins);
      return;
    }
  auto* popup = engine().instantiate<CoinPopupCtrl>(coinPopupPrefab, engine::Vec3(0.0f),
                                                    engine::kIdentityRotation, PopupParent.get());
  if (popup) popup->show(worldPoint, coins);
}

engine::GameObject& ActorManager::createConfettiFx(engine::Vec3 offset) {
  engine::GameObject& fx =
      engine().instantiate(confettiPrefab, engine::Vec3(0.0f), engine::kIdentityRotation, FxCamParent.get());
  fx.transform().setLocalPosition(engine::Vec3(0.0f) + offset);
  return fx;
}

void ActorManager::Vibrate(int milliseconds) {
  // The switch is read on each call, so a changed setting applies from the next vibration.
  if (!GameSettings::on(engine().prefs(), GameSettings::Switch::Vibration)) return;
  engine().system<engine::Device>().vibrate(static_cast<std::int64_t>(milliseconds));
}

// Gives the world origin while there is no player, as after restart.
engine::Vec3 ActorManager::PlayerPos() const {
  return playerActor ? playerActor->transform().position() : engine::Vec3(0.0f);
}

}  // namespace game
