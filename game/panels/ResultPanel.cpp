#include "game/panels/ResultPanel.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/timing/Sequence.h"
#include "engine/timing/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/match/ActorManager.h"
#include "game/panels/CoinCount.h"
#include "game/panels/ScreenEvents.h"
#include "game/progress/SkinManager.h"

namespace game {

/// One row per panel kind; every other number of the animation is the same for both.
struct ResultPanel::Timing {
  /// The animation plays only when more coins than this were earned (negative: always).
  int quietUpTo;
  /// From the showing to the count-up and the punch of coinBG.
  float countUpWait;
  /// From the showing to the start of each coin image's growth.
  float coinGrowWait;
};

namespace {
constexpr float kCountUpDuration = 0.5f;
const engine::Vec3 kPunch{8, 3, 0};
constexpr float kPunchDuration = 0.8f;
constexpr int kPunchVibrato = 25;
constexpr float kPunchElasticity = 1.0f;
constexpr float kCoinStartRadius = 200.0f;
constexpr float kCoinGrowDuration = 0.8f;
/// The coin images leave one after another within this much time.
constexpr float kCoinStaggerSpan = 0.5f;
constexpr float kCoinFlightDuration = 0.2f;
}  // namespace

const ResultPanel::Timing& ResultPanel::timingOf(Kind kind) {
  // The loss panel runs the win panel's timeline 2 s earlier, and stays still for small amounts.
  static const Timing kWin{.quietUpTo = -1, .countUpWait = 3.5f, .coinGrowWait = 2.5f};
  static const Timing kLoss{.quietUpTo = 10, .countUpWait = 1.5f, .coinGrowWait = 0.5f};
  return kind == Kind::Win ? kWin : kLoss;
}

void ResultPanel::start() {
  if (!backToTitleBtn) return;
  engine::Ref<ResultPanel> self(this);
  backToTitleBtn->onClick().subscribe([self](const engine::Unit&) {
    if (ActorManager::Instance) ActorManager::Instance->restart();
    if (self) self->hidePnl();
  });
}

void ResultPanel::showPnl() {
  stopPreviousShowing();
  const Timing& timing = timingOf(kind_);
  int old = SkinManager::Instance ? SkinManager::Instance->coinNum : 0;
  displayedCoinNum_ = old;
  int earned = ActorManager::Instance ? ActorManager::Instance->addEarnedCoin() : 0;
  int now = SkinManager::Instance ? SkinManager::Instance->coinNum : old;
  if (coinText) coinText->setText(std::to_string(old));
  if (earned > timing.quietUpTo) startCountUp(timing, old, now);
  if (earnedCoinText) earnedCoinText->setText("+" + std::to_string(earned));
  showSummary();
  if (earned > timing.quietUpTo) {
    startCoinFlight(timing);
    if (coinFxContainer) coinFxContainer->gameObject().setActive(true);
  }
  gameObject().setActive(true);
  ScreenEvents::opened(engine(), kind_ == Kind::Win ? "win" : "lose");
}

void ResultPanel::showSummary() {
  ActorManager* am = ActorManager::Instance.get();
  if (!am) return;
  if (rankText)
    rankText->setText("#" + std::to_string(am->resultRank()) + "<size=56> / " +
                      std::to_string(am->teamCount()) + "</size>");
  if (killsText) killsText->setText(std::to_string(am->killCount));
  bool crushed = kind_ == Kind::Loss && am->crushedByTeam() >= 0 && !am->crushedByName().empty();
  if (crushedByText) crushedByText->setText(crushed ? "crushed by " + am->crushedByName() : "");
  if (crushedByPlate) {
    crushedByPlate->gameObject().setActive(crushed);
    if (crushed) crushedByPlate->color = am->getTeamColor(am->crushedByTeam());
  }
}

void ResultPanel::hidePnl() {
  gameObject().setActive(false);
}

void ResultPanel::stopPreviousShowing() {
  // A showing's tweens outlive a quick return to the title; left running they would count a stale
  // balance into coinText over the new one.
  bool punchCut = countUp_.isActive();
  countUp_.kill();
  for (auto& flight : coinFlights_) flight.kill();
  coinFlights_.clear();
  if (coinBG) {
    if (punchCut && coinBGRestKnown_) coinBG->setLocalPosition(coinBGRest_);
    coinBGRest_ = coinBG->localPosition();
    coinBGRestKnown_ = true;
  }
}

void ResultPanel::startCountUp(const Timing& timing, int from, int to) {
  engine::Ref<ResultPanel> self(this);
  engine::Sequence seq = engine::Tween::sequence(engine());
  seq.appendInterval(timing.countUpWait);
  seq.append(CoinCount::start(*this, from, to, kCountUpDuration,
                              [self](int v) {
                                if (self) self->displayedCoinNum_ = v;
                              })
                 .onUpdate([self] {
                   if (self && self->coinText)
                     self->coinText->setText(std::to_string(self->displayedCoinNum_));
                 })
                 .onComplete([self] {
                   if (self && self->coinFxContainer) self->coinFxContainer->gameObject().setActive(false);
                 }));
  if (coinBG)
    seq.join(engine::Tween::punchPosition(*coinBG, kPunch, kPunchDuration, kPunchVibrato, kPunchElasticity));
  countUp_ = seq.handle();
}

void ResultPanel::startCoinFlight(const Timing& timing) {
  engine::Random& random = engine().random();
  // Taken now: the images fly to where the icon is as the panel opens, not where it may move later.
  engine::Vec3 target = coinIcon ? coinIcon->position() : engine::Vec3(0.0f);
  std::size_t n = coinFx.size();
  for (std::size_t i = 0; i < n; ++i) {
    engine::Transform* coin = coinFx[i].get();
    if (!coin) continue;
    engine::Vec2 p = random.insideUnitCircle() * kCoinStartRadius;
    coin->setLocalPosition(engine::Vec3(p.x, p.y, 0.0f));
    coin->setLocalScale(engine::Vec3(0.0f));
    engine::Sequence seq = engine::Tween::sequence(engine());
    seq.appendInterval(timing.coinGrowWait);
    seq.append(engine::Tween::scale(*coin, engine::Vec3(1.0f), kCoinGrowDuration));
    seq.appendInterval(kCoinStaggerSpan / static_cast<float>(n) * static_cast<float>(i));
    seq.append(engine::Tween::move(*coin, target, kCoinFlightDuration));
    coinFlights_.push_back(seq.handle());
  }
}

}  // namespace game
