/*
 * Compares the match clock with the wall schedule each frame and derives two waits: until the
 * first step, for the banner, and until the next one, for the blinking. A wait of -1 means there
 * is no such step or no match running. blinking_ remembers that the walls may be hidden, so they
 * are shown again once the blinking stops.
 */
#include "game/scene/WallWarning.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "game/match/ActorManager.h"

namespace game {

namespace {
void showWalls(ActorManager& am, bool shown) {
  for (auto& wall : am.boxWalls)
    if (wall)
      if (auto* r = wall->gameObject().getComponentInChildren<engine::MeshRenderer>(true))
        r->setEnabled(shown);
}
}  // namespace

void WallWarning::lateUpdate() {
  ActorManager* am = ActorManager::Instance.get();
  float now = am ? am->crntTime : 0.0f;
  float untilFirst = -1.0f, untilNext = -1.0f;
  if (am && am->inGame) {
    const auto& steps = am->wallSchedule();
    if (!steps.empty() && steps.front().startTime >= now) untilFirst = steps.front().startTime - now;
    // Takes the first step not yet begun, which is the nearest one only while the schedule is
    // sorted by startTime.
    for (const WallInfo& step : steps)
      if (step.startTime >= now) {
        untilNext = step.startTime - now;
        break;
      }
  }
  bool showBanner = untilFirst >= 0.0f && untilFirst <= bannerSeconds;
  if (banner) banner->setActive(showBanner);

  bool blink = untilNext >= 0.0f && untilNext <= blinkSeconds;
  if (blink) {
    // At 6 blinks per second, 0.95 s left gives 5.7, so the walls show; 0.9 s gives 5.4, so they
    // hide.
    showWalls(*am, std::fmod(untilNext * blinkRate, 1.0f) >= 0.5f);
  } else if (blinking_ && am) {
    showWalls(*am, true);
  }
  blinking_ = blink;
}

}  // namespace game

namespace game {

// A match that ends mid-blink must not leave the walls hidden for the next one.
void WallWarning::onDisable() {
  if (blinking_ && ActorManager::Instance) showWalls(*ActorManager::Instance, true);
  blinking_ = false;
}

}  // namespace game
