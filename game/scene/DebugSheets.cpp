/*
 * Fills a debug sheet for one component: live fields go in by pointer as editable rows, while
 * computed values go in as text. describe tries the component types one after another and stops at
 * the first match, handing the longer cases to the private helpers. Editing limits come either
 * from SceneValues, through editSceneValue, or from the constants and numbers here. Whatever the
 * type, even one matched by no case, the component goes on to EditorCommands for its buttons.
 */
#include "game/scene/DebugSheets.h"

#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/debug/DebugSheet.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/actors/EnemyController.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/actors/TitleActorCtrl.h"
#include "game/match/ActorManager.h"
#include "game/progress/SkinManager.h"
#include "game/prototype/GameManager.h"
#include "game/scene/EditorCommands.h"
#include "game/scene/SceneValues.h"

namespace game {

namespace {
std::string yesNo(bool b) {
  return b ? "yes" : "no";
}

/// A singleton's value within the range --set allows.
template <class T>
void editSceneValue(engine::DebugSheet& s, const char* owner, const char* field, T* value) {
  double min = 0, max = 0;
  // The lookup key is owner, dot, field, so enemyNum is found under ActorManager.enemyNum; both
  // parts must be spelled as SceneValues knows them.
  SceneValues::range(std::string(owner) + "." + field, min, max);
  s.edit(field, value, float(min), float(max));
}

// Bounds of the values --set does not take: what keeps a match playable while tuning it.
constexpr float kMaxSpeed = 50, kMaxSeconds = 600;
}  // namespace

void DebugSheets::describeActorManager(ActorManager& am, engine::DebugSheet& s) {
  editSceneValue(s, "ActorManager", "enemyNum", &am.enemyNum);
  editSceneValue(s, "ActorManager", "mobCount", &am.mobCount);
  editSceneValue(s, "ActorManager", "mobSpawnInterval", &am.mobSpawnInterval);
  editSceneValue(s, "ActorManager", "distancePerMobCount", &am.distancePerMobCount);
  s.edit("EnemyCreateMode", &am.EnemyCreateMode);
  s.edit("matchTime", &am.matchTime, 1, kMaxSeconds);
  // The walls' schedule: when each step starts, how long it takes, and the share of the full size.
  for (std::size_t i = 0; i < am.wallInfos.size(); ++i) {
    // The rows receive pointers to this element itself, hence the reference: with a copy, an edit
    // would never reach the schedule.
    WallInfo& w = am.wallInfos[i];
    // The index tells equal fields of different steps apart: the first step gives "wall 0
    // startTime", the second "wall 1 startTime".
    std::string step = "wall " + std::to_string(i) + " ";
    s.edit(step + "startTime", &w.startTime, 0, kMaxSeconds);
    s.edit(step + "duration", &w.duration, 0, kMaxSeconds);
    s.edit(step + "rate", &w.rate, 0.02f, 1);
  }
  s.show("inGame", yesNo(am.inGame));
  char time[32];
  // 12.34 shows as "12.3 s"; snprintf cuts the text at the buffer's size rather than writing past
  // it.
  std::snprintf(time, sizeof time, "%.1f s", am.crntTime);
  s.show("crntTime", time);
  s.show("killCount", std::to_string(am.killCount));
  s.show("crntEarnedCoinNum", std::to_string(am.crntEarnedCoinNum));
  s.show("wall half-size", std::to_string(am.getWallSize()));
}

void DebugSheets::describeEnemy(EnemyController& ec, engine::DebugSheet& s) {
  s.teamID = ec.teamID;
  s.edit("moveSpeed", &ec.moveSpeed, 0, kMaxSpeed);
  s.edit("approachInterval", &ec.approachInterval, 0.05f, 10);
  s.edit("isActive", &ec.isActive);
  const char* states[] = {"Search", "ToCenter", "ToTarget", "Idle", "AwayFromTarget", "SearchMobOnly"};
  // The enum's value picks the name, so this list must keep the order of the states, and a new
  // state needs its name here too.
  s.show("crntState", states[static_cast<int>(ec.crntState)]);
  s.show("HasTarget", yesNo(ec.HasTarget()));
}

void DebugSheets::describeSteering(JoystickPlayerController& jpc, engine::DebugSheet& s) {
  s.edit("moveSpeed", &jpc.moveSpeed, 0, kMaxSpeed);
  s.edit("isActive", &jpc.isActive);
}

void DebugSheets::describe(engine::Component& c, engine::DebugSheet& s) {
  if (auto* actor = dynamic_cast<ActorBase*>(&c)) {
    s.teamID = actor->teamID;
    s.edit("actorName", &actor->actorName);
    s.show("teamID", std::to_string(actor->teamID));
    s.show("IsAlive", yesNo(actor->IsAlive()));
    s.show("ChildCount", std::to_string(actor->ChildCount()));
  } else if (auto* cube = dynamic_cast<CubeController*>(&c)) {
    s.teamID = cube->teamID;
    s.show("teamID", std::to_string(cube->teamID));
    s.show("isMaster", yesNo(cube->isMaster));
  } else if (auto* enemy = dynamic_cast<EnemyController*>(&c)) {
    describeEnemy(*enemy, s);
  } else if (auto* steer = dynamic_cast<JoystickPlayerController*>(&c)) {
    describeSteering(*steer, s);
  } else if (auto* title = dynamic_cast<TitleActorCtrl*>(&c)) {
    s.edit("moveSpeed", &title->moveSpeed, 0, kMaxSpeed);
    s.edit("circleSize", &title->circleSize, 0, 50);
    s.edit("stopTime", &title->stopTime, 0, 60);
  } else if (auto* am = dynamic_cast<ActorManager*>(&c)) {
    describeActorManager(*am, s);
  } else if (auto* gm = dynamic_cast<GameManager*>(&c)) {
    s.edit("GameEndFlag", &gm->GameEndFlag);
    editSceneValue(s, "GameManager", "PNum", &gm->PNum);
    editSceneValue(s, "GameManager", "E0Num", &gm->E0Num);
  } else if (auto* skins = dynamic_cast<SkinManager*>(&c)) {
    s.edit("coinNum", &skins->coinNum, 0, 100000000);
    s.show("crntSkinID", std::to_string(skins->crntSkinID));
  }
  // Runs after the chain, not as a branch of it, because types with no case above, such as
  // SkinPnlCtrl, offer commands too.
  EditorCommands::describe(c, s);
}

}  // namespace game
