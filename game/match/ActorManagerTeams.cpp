/*
 * Answers questions about a team from its ID alone: materials, colour, actor, master, position and
 * size. Every lookup first sorts the ID into player, mob or enemy, then reads the matching field
 * or list entry. Actor queries go through getTeamActor and fall back to null, zero or the origin
 * when there is no actor. The rest changes face textures on the team materials and sets the camera
 * height from the team size.
 */
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/timing/Tween.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/match/ActorManager.h"
#include "game/progress/SkinManager.h"

namespace game {

namespace {
// The one rule on team IDs: 0 the player, 10 and up enemy teamID - 10 (past the end: entry 0),
// anything else the mob entry.
enum class Side { Player, Mob, Enemy };
Side sideOf(int teamID) {
  return teamID == 0 ? Side::Player : teamID < 10 ? Side::Mob : Side::Enemy;
}

// Expects a teamID of 10 or more, which sideOf ensures for its callers. The pointer refers into
// the list itself, so it must not be kept across a change to that list.
template <class T>
const T* enemyEntry(const std::vector<T>& list, int teamID) {
  if (list.empty()) return nullptr;
  // Team 12 gives index 2; with only two entries, that falls back to entry 0.
  auto i = static_cast<std::size_t>(teamID - 10);
  return &list[i < list.size() ? i : 0];
}

std::shared_ptr<engine::Material> pick(int teamID, const std::shared_ptr<engine::Material>& player,
                                       const std::shared_ptr<engine::Material>& mob,
                                       const std::vector<std::shared_ptr<engine::Material>>& enemies) {
  // Neutral cubes carry team -1 and therefore get the mob material.
  switch (sideOf(teamID)) {
    case Side::Player:
      return player;
    case Side::Mob:
      return mob;
    default: {
      auto* e = enemyEntry(enemies, teamID);
      return e ? *e : nullptr;
    }
  }
}
}  // namespace

std::shared_ptr<engine::Material> ActorManager::getMaterial_Team(int teamID) const {
  return pick(teamID, p_Team_mat, mob_mat, e_Team_mat);
}

std::shared_ptr<engine::Material> ActorManager::getMaterial_Master(int teamID) const {
  return pick(teamID, p_Master_mat, mob_mat, e_Master_mat);
}

std::shared_ptr<engine::Material> ActorManager::getMaterial_Face(int teamID) const {
  return pick(teamID, p_Face_mat, mob_mat, e_Face_mat);
}

engine::Color ActorManager::getTeamColor(int teamID) const {
  auto m = getMaterial_Team(teamID);
  return m ? m->color() : engine::Color{};
}

ActorBase* ActorManager::getTeamActor(int teamID) const {
  switch (sideOf(teamID)) {
    case Side::Player:
      return playerActor.get();
    case Side::Mob:
      return nullptr;
    default: {
      auto* e = enemyEntry(enemyActor, teamID);
      return e ? e->get() : nullptr;
    }
  }
}

CubeController* ActorManager::getTeamMaster(int teamID) const {
  ActorBase* actor = getTeamActor(teamID);
  // The actor can outlive its master, so both are checked.
  if (!actor || !actor->master) return nullptr;
  return actor->master->getComponent<CubeController>();
}

engine::Vec3 ActorManager::getTeamPos(int teamID) const {
  ActorBase* actor = getTeamActor(teamID);
  // The origin is also a valid position, so callers that must tell a missing team apart should
  // check getTeamActor.
  return actor ? actor->transform().position() : engine::Vec3(0.0f);
}

int ActorManager::getMobCount(int teamID) const {
  ActorBase* actor = getTeamActor(teamID);
  return actor ? actor->ChildCount() : 0;
}

int ActorManager::getThickness(int teamID, engine::Vec3 dir) const {
  ActorBase* actor = getTeamActor(teamID);
  return actor ? actor->Thickness(10, dir) : 0;
}

void ActorManager::setPlayerTeamFace() {
  SkinManager* skins = SkinManager::Instance.get();
  if (!skins || !p_Face_mat) return;
  // Changes the shared material itself, so everything drawn with it takes the new face.
  p_Face_mat->setMainTexture(skins->getSkinTexture(skins->crntSkinID));
}

void ActorManager::randomEnemyTeamFace() {
  SkinManager* skins = SkinManager::Instance.get();
  if (!skins) return;
  for (auto& mat : e_Face_mat)
    if (mat) mat->setMainTexture(skins->getRandomSkinTexture());
}

void ActorManager::setCam(int mobCount) {
  if (!jpc || !jpc->vcamPlayer) return;
  // The target is measured from the stored base height, not the current one, so repeated calls
  // don't add up. At the default 0.067 per cube, 100 cubes raise the camera by 6.7 units.
  engine::Tween::localMoveY(*jpc->vcamPlayer, vcamInitY + distancePerMobCount * static_cast<float>(mobCount),
                            0.5f);
}

}  // namespace game
