/*
 * Shows one scoreboard row per team and keeps the rows ranked by team size. Each score update may
 * also drop a mob, sorts allActor in place from largest to smallest, fills row i from rank i and
 * passes the player's size to the camera. That sorted list is the starting order of the next
 * update.
 */
#include <algorithm>

#include "engine/core/Engine.h"
#include "game/actors/ActorBase.h"
#include "game/match/ActorManager.h"
#include "game/match/ScorePnlCtrl.h"

namespace game {

void ActorManager::initScoreBoard() {
  for (std::size_t i = 0; i < scorePanels.size(); ++i) {
    if (!scorePanels[i]) continue;
    if (static_cast<int>(i) < enemyNum + 1)
      scorePanels[i]->showPnl();
    else
      scorePanels[i]->hidePnl();
  }
}

void ActorManager::updateScore() {
  if (engine().random().value() < 0.3f) createMobFromSky();

  // Each team's size once per call; the stable sort keeps equal teams in their previous order.
  std::vector<std::pair<int, engine::Ref<ActorBase>>> ranked;
  ranked.reserve(allActor.size());
  // An empty reference counts as size 0, so it sinks to the bottom and its row reads "Dead".
  for (auto& a : allActor) ranked.emplace_back(a ? a->ChildCount() : 0, a);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first; });
  for (std::size_t i = 0; i < ranked.size(); ++i) allActor[i] = ranked[i].second;

  for (std::size_t i = 0; i < ranked.size() && i < scorePanels.size(); ++i) {
    ScorePnlCtrl* row = scorePanels[i].get();
    ActorBase* actor = ranked[i].second.get();
    if (!row) continue;
    if (actor && actor->IsAlive())
      row->setScore(ranked[i].first, actor->actorName, getTeamColor(actor->teamID), actor->teamID == 0);
    else
      row->setScore(0, "Dead", engine::Color{0.5f, 0.5f, 0.5f, 1}, false);
  }
  if (playerActor) setCam(playerActor->ChildCount());
}

}  // namespace game
