/*
 * Polls the ActorManager singleton after each frame's updates and turns what it sees into Match
 * records. The first lateUpdate that finds a match in progress opens a record with a start sample,
 * later ones append kills and changed samples, and the one that sees the end closes it. While
 * running_ is true, matches_.back() is the open match and holds at least one sample, which
 * lateUpdate needs for its comparison.
 */
#include "app/TimelineRecorder.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "game/actors/ActorBase.h"
#include "game/match/ActorManager.h"
#include "game/panels/ClearPnlCtrl.h"

namespace app {

namespace {
// Below this the walls have not visibly moved; every tween step would be a sample otherwise.
constexpr float kWallStep = 0.05f;

// A null Ref counts as 0, so a lost team keeps its slot in sizes.
int sizeOf(const engine::Ref<game::ActorBase>& actor) {
  return actor ? actor->ChildCount() : 0;
}
}  // namespace

void TimelineRecorder::lateUpdate() {
  game::ActorManager* am = game::ActorManager::Instance.get();
  if (!am) return;
  if (!running_ && am->inGame) begin();
  if (!running_) return;
  Match& m = matches_.back();
  // Kills are taken before the end check, so one in the last frame still counts. If killCount went
  // from 3 to 5, the same time is stored twice.
  for (; killsSeen_ < am->killCount; ++killsSeen_) m.kills.push_back(am->crntTime);
  if (am->matchEnded()) {
    bool win = am->clearPnl && am->clearPnl->gameObject().activeSelf();
    finish(win ? "win" : "loss");
    return;
  }
  Sample now = sample();
  const Sample& last = m.samples.back();
  // Compared with the last stored sample, not the previous frame, so slow wall movement adds up:
  // at 0.02 a frame, the third frame is stored.
  if (now.sizes != last.sizes || std::abs(now.wallHalfSize - last.wallHalfSize) >= kWallStep)
    m.samples.push_back(std::move(now));
}

void TimelineRecorder::begin() {
  game::ActorManager& am = *game::ActorManager::Instance;
  running_ = true;
  killsSeen_ = 0;
  Match m;
  m.names.push_back(am.playerActor ? am.playerActor->actorName : "Player");
  m.colors.push_back(am.getTeamColor(0));
  for (std::size_t i = 0; i < am.enemyActor.size(); ++i) {
    const auto& e = am.enemyActor[i];
    m.names.push_back(e ? e->actorName : "Enemy" + std::to_string(i));
    m.colors.push_back(am.getTeamColor(10 + int(i)));
  }
  matches_.push_back(std::move(m));
  matches_.back().samples.push_back(sample());
}

TimelineRecorder::Sample TimelineRecorder::sample() const {
  game::ActorManager& am = *game::ActorManager::Instance;
  Sample s;
  s.time = am.crntTime;
  // Same order as names and colors in begin(): player at 0, enemyActor[i] at i + 1.
  s.sizes.push_back(sizeOf(am.playerActor));
  for (const auto& e : am.enemyActor) s.sizes.push_back(sizeOf(e));
  s.wallHalfSize = am.getWallSize();
  return s;
}

void TimelineRecorder::finish(const char* result) {
  Match& m = matches_.back();
  m.samples.push_back(sample());
  m.end = m.samples.back().time;
  m.result = result;
  running_ = false;
}

void TimelineRecorder::finishRun() {
  // finish() samples through Instance, so without a manager the match keeps its default result and
  // an end of 0.
  if (running_ && game::ActorManager::Instance) finish("unfinished");
}

}  // namespace app
