/*
 * Places the arena walls and shrinks them step by step along the wallInfos schedule. Both shrink
 * methods compare crntTime with the step at wallIndex, start the tweens and advance the index, so
 * each step runs once and at most one starts per call. They share that index, so a step taken by
 * one is gone for the other.
 */
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/timing/Tween.h"
#include "game/match/ActorManager.h"
#include "game/services/SoundManager.h"

namespace game {

namespace {
// The default decimal form of a 32-bit real: at most 7 significant digits, no trailing zeros.
std::string realText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

// Wall i stands on this side; walls 0 and 2 move along local z, 1 and 3 along local x.
engine::Vec3 wallPosition(int index, float s) {
  switch (index) {
    case 0:
      return {0, 0, s};
    case 1:
      return {s, 0, 0};
    case 2:
      return {0, 0, -s};
    default:
      return {-s, 0, 0};
  }
}
}  // namespace

float ActorManager::getWallSize() const {
  // Wall 0 sits at local z = s, so its position is the live half size, even halfway through a
  // shrink. Without that wall, the first step's original size stands in.
  return boxWalls.empty() || !boxWalls[0] ? wallInfos[0].originalSize : boxWalls[0]->localPosition().z;
}

void ActorManager::setWall(int index, float halfSize) {
  engine::Transform* wall = boxWalls[static_cast<std::size_t>(index)].get();
  if (!wall) return;
  wall->setLocalPosition(wallPosition(index, halfSize));
  // A wall spans the full side: a half size of 50 gives a length of 100.
  wall->setLocalScale({2 * halfSize, 2, 0.2f});
}

void ActorManager::completeWallTweens() {
  for (auto& wall : boxWalls)
    if (wall) engine::Tween::complete(*wall);
}

void ActorManager::resetBoxWall() {
  float a = wallInfos[0].originalSize;
  // Ends any running shrink first; otherwise its tween would go on moving the walls after the
  // reset.
  completeWallTweens();
  for (int i = 0; i < static_cast<int>(boxWalls.size()) && i < 4; ++i) setWall(i, a);
  for (auto& wall : boxWalls)
    if (wall) wall->gameObject().setActive(true);
}

void ActorManager::shrinkBoxWall() {
  if (wallIndex >= static_cast<int>(wallInfos.size())) return;
  const WallInfo& step = wallInfos[static_cast<std::size_t>(wallIndex)];
  // Strictly later: with the default schedule, step 0 starts once the clock passes 60 and shrinks
  // 50 * 0.8 = 40 over 10 seconds.
  if (!(crntTime > step.startTime)) return;
  float s = step.getSize();
  float d = step.duration;
  engine::Log::info(realText(step.startTime) + "秒 " + realText(s) + "まで縮小します");
  SoundManager::cue(SoundManager::Cue::WallStep);
  completeWallTweens();
  if (boxWalls.size() >= 4) {
    engine::Tween::localMoveZ(*boxWalls[0], s, d);
    engine::Tween::localMoveX(*boxWalls[1], s, d);
    engine::Tween::localMoveZ(*boxWalls[2], -s, d);
    engine::Tween::localMoveX(*boxWalls[3], -s, d);
    // Length and position change over the same duration, so the walls keep closing the square as
    // it shrinks.
    for (auto& wall : boxWalls) engine::Tween::scaleX(*wall, 2 * s, d);
  }
  ++wallIndex;
}

void ActorManager::shrinkPipeWall() {
  if (wallIndex >= static_cast<int>(wallInfos.size())) return;
  const WallInfo& step = wallInfos[static_cast<std::size_t>(wallIndex)];
  if (!(crntTime > step.startTime)) return;
  float s = step.getSize();
  engine::Log::info(realText(step.startTime) + "秒 " + realText(s) + "まで縮小します");
  SoundManager::cue(SoundManager::Cue::WallStep);
  if (WallContainer) {
    engine::Tween::complete(*WallContainer);
    // Scales only the ground plane: s = 40 gives (40, 1, 40), leaving the height at 1.
    engine::Tween::scale(*WallContainer, fieldUnit * s + fieldHeight, step.duration);
  }
  ++wallIndex;
}

}  // namespace game
