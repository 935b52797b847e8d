/*
 * Polls the match controller late in each frame and turns what it sees into one record per match.
 * lateUpdate drives it: begin appends a record, sample refreshes it frame by frame, and finish
 * closes it with a result. While running_ is true, matches_.back() is the open record, which
 * sample and finish rely on. Skin draws come in separately, through the subscription made in
 * start.
 */
#include "app/MatchRecorder.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/services/Adverts.h"
#include "game/actors/ActorBase.h"
#include "game/match/ActorManager.h"
#include "game/panels/ClearPnlCtrl.h"
#include "game/progress/SkinManager.h"

namespace app {

namespace {
int coinBalance() {
  return game::SkinManager::Instance ? game::SkinManager::Instance->coinNum : 0;
}
}  // namespace

void MatchRecorder::start() {
  if (!game::SkinManager::Instance) return;
  engine::Ref<MatchRecorder> self(this);
  // The callback tests its reference first, so a draw announced after this component has gone
  // records nothing.
  game::SkinManager::Instance->skinDrawn().subscribe([self](const int& skin) {
    if (self) self->draws_.push_back({skin, coinBalance()});
  });
}

void MatchRecorder::lateUpdate() {
  if (!progressLogged_ && game::SkinManager::Instance) {
    // What the store held when the run began: a run after a restart (or a page after a reload) shows
    // here that nothing was lost.
    progressLogged_ = true;
    engine::Log::info("stored progress: " + std::to_string(coinBalance()) + " coins, skin " +
                      std::to_string(game::SkinManager::Instance->crntSkinID));
  }
  game::ActorManager* am = game::ActorManager::Instance.get();
  if (!am) return;
  // A match is sampled in the same frame it begins, so even one that ends at once has its duration
  // and kills filled in.
  if (!running_ && am->inGame) begin();
  if (!running_) return;
  sample();
  if (am->matchEnded()) {
    // The active clear panel is the sign of a win; a match that ended without it counts as a loss.
    bool win = am->clearPnl && am->clearPnl->gameObject().activeSelf();
    finish(win ? "win" : "loss");
  }
}

void MatchRecorder::begin() {
  game::ActorManager& am = *game::ActorManager::Instance;
  running_ = true;
  Match m;
  m.mobsAtStart = am.MobParent ? am.MobParent->childCount() : 0;
  m.teams = static_cast<int>(am.allActor.size());
  matches_.push_back(m);
  engine::Log::info("match " + std::to_string(matches_.size()) + " started: " + std::to_string(m.teams) +
                    " teams, " + std::to_string(m.mobsAtStart) + " mobs");
  coinsAtStart_ = coinBalance();
  nextTrace_ = 0.0;
  // Resets the origin of the distance sum; otherwise the first sample would add the jump from
  // where the last match ended.
  lastPlayerPos_ = am.playerActor ? am.playerActor->transform().position() : engine::Vec3(0.0f);
}

void MatchRecorder::sample() {
  game::ActorManager& am = *game::ActorManager::Instance;
  Match& m = matches_.back();
  m.duration = am.crntTime;
  m.kills = am.killCount;
  if (!am.playerActor) return;
  m.maxTeamSize = std::max(m.maxTeamSize, am.playerActor->ChildCount());
  engine::Vec3 p = am.playerActor->transform().position();
  // Sums the steps between frames, so this is the path walked and not the distance from the start:
  // 3 units out and 3 back count 6.
  m.playerDistance += glm::length(p - lastPlayerPos_);
  lastPlayerPos_ = p;
  if (tracePlayerEvery > 0.0 && am.crntTime >= nextTrace_) {
    // Counted from now and not from the planned time: at an interval of 0.25, a line logged at
    // 1.03 puts the next at 1.28, and a long frame causes no burst of lines.
    nextTrace_ = am.crntTime + tracePlayerEvery;
    char line[96];
    std::snprintf(line, sizeof line, "player at %.2f, %.2f (team of %d)", p.x, p.z,
                  am.playerActor->ChildCount());
    engine::Log::info(line);
    for (auto& e : am.enemyActor) {
      if (!traceEnemies || !e || !e->IsAlive()) continue;
      engine::Vec3 q = e->transform().position();
      std::snprintf(line, sizeof line, "%s at %.2f, %.2f (team of %d)", e->actorName.c_str(), q.x, q.z,
                    e->ChildCount());
      engine::Log::info(line);
    }
  }
}

void MatchRecorder::finish(const char* result) {
  game::ActorManager& am = *game::ActorManager::Instance;
  Match& m = matches_.back();
  m.result = result;
  m.enemiesAliveAtEnd = 0;
  m.finalTeamSizes.clear();
  // The player's team comes first, then the enemies in the order of enemyActor; a missing one
  // writes 0 to keep the places aligned.
  m.finalTeamSizes.push_back(am.playerActor ? am.playerActor->ChildCount() : 0);
  for (auto& e : am.enemyActor) {
    m.finalTeamSizes.push_back(e ? e->ChildCount() : 0);
    if (e && e->IsAlive()) ++m.enemiesAliveAtEnd;
  }
  // Any result but a win ranks behind the enemies still alive: three of them give rank 4.
  m.rank = m.result == "win" ? 1 : 1 + m.enemiesAliveAtEnd;
  // The result panel banks the coins as it opens, so the balance tells what the match earned; a match
  // cut short banks nothing and reports what it had earned.
  m.coins = coinBalance() - coinsAtStart_ + (m.result == "unfinished" ? am.crntEarnedCoinNum : 0);
  running_ = false;
  if (m.result != "unfinished") ++finished_;
  engine::Log::info("match " + std::to_string(matches_.size()) + " " + m.result + ": rank " +
                    std::to_string(m.rank) + ", " + std::to_string(m.coins) + " coins, " +
                    std::to_string(m.kills) + " kills");
}

nlohmann::json MatchRecorder::adverts(engine::Engine& eng) {
  engine::Adverts::Counts c;
  if (engine::Adverts* ads = eng.findSystem<engine::Adverts>()) c = ads->counts();
  return {{"requested", c.requested},
          {"loaded", c.loaded},
          {"shown", c.shown},
          {"closed", c.closed},
          {"failed", c.failed}};
}

bool MatchRecorder::advertOnScreen(engine::Engine& eng) {
  engine::Adverts* ads = eng.findSystem<engine::Adverts>();
  return ads && ads->shown();
}

nlohmann::json MatchRecorder::report() {
  // Closing the match clears running_, so a second call does not finish it again. finish reads the
  // ActorManager, which must therefore still exist when a match is open.
  if (running_) finish("unfinished");
  nlohmann::json list = nlohmann::json::array();
  for (const Match& m : matches_) {
    list.push_back({{"result", m.result},
                    {"rank", m.rank},
                    {"coins", m.coins},
                    {"kills", m.kills},
                    {"duration", m.duration},
                    {"mobs_at_start", m.mobsAtStart},
                    {"teams", m.teams},
                    {"max_team_size", m.maxTeamSize},
                    {"player_distance", m.playerDistance},
                    {"final_team_sizes", m.finalTeamSizes},
                    {"enemies_alive_at_end", m.enemiesAliveAtEnd}});
  }
  return list;
}

nlohmann::json MatchRecorder::drawReport() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Draw& d : draws_) list.push_back({{"skin", d.skin}, {"balance", d.balance}});
  return list;
}

}  // namespace app
