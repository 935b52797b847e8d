/*
 * Steers an enemy team root as a small state machine, advanced once per frame. The search states
 * scan for cubes, store one as target and switch to the chase, or to a drift toward the centre
 * when nothing is in reach. Chase and drift share approachTimer, and once it runs past
 * approachInterval the next state is decided. Target selection also sets isFleeing, which the
 * chase reads to move toward the target or away from it.
 */
#include "game/actors/EnemyController.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/match/ActorManager.h"

namespace game {

bool EnemyController::HasTarget() const {
  return static_cast<bool>(target);
}
CubeController* EnemyController::currentTarget() const {
  return target.get();
}

// The team is copied once, so a later change of the actor's teamID is not followed here; without
// an ActorBase it stays 0.
void EnemyController::start() {
  if (auto* actor = getComponent<ActorBase>()) teamID = actor->teamID;
}

void EnemyController::update() {
  if (!isActive) return;
  switch (crntState) {
    case EnemyState::Search:
      findSomething(false);
      break;
    case EnemyState::SearchMobOnly:
      findSomething(true);
      break;
    case EnemyState::ToCenter:
      approachCenter();
      break;
    case EnemyState::ToTarget:
      approachTarget();
      break;
    // Neither state has an exit here: the enemy stands still until other code sets crntState.
    case EnemyState::Idle:
    case EnemyState::AwayFromTarget:
      break;
  }
}

std::vector<CubeController*> EnemyController::scanCubes(float radius, bool mobOnly) const {
  auto hits = gameObject().engine().system<engine::Physics>().overlapSphereTagged(
      transform().position(), radius, engine::Layers::kEverything);
  std::vector<CubeController*> out;
  out.reserve(hits.size());
  for (const auto& h : hits) {
    // A cube tags its collider with itself, and nothing else tags one: the cubes are read without
    // their objects. An untagged collider's object may still carry a cube.
    auto* cube =
        h.tag ? static_cast<CubeController*>(h.tag) : h.collider->gameObject().getComponent<CubeController>();
    if (!cube) continue;
    // With mobOnly just the unowned cubes (-1) pass; otherwise mobs and every foreign team pass,
    // and the own team's cubes are dropped.
    if (mobOnly ? cube->teamID == -1 : cube->teamID != teamID) out.push_back(cube);
  }
  return out;
}

void EnemyController::findSomething(bool mobOnly) {
  auto cubes = scanCubes(15, mobOnly);
  if (cubes.empty()) {
    // The wider scan runs only when the near one is empty, so closer cubes take precedence.
    cubes = scanCubes(20, mobOnly);
    if (cubes.empty()) {
      crntState = EnemyState::ToCenter;
      return;
    }
  }
  // The choice can be null; approachTarget then returns to Search on a later frame.
  target = selectTarget(cubes);
  crntState = EnemyState::ToTarget;
}

CubeController* EnemyController::randomPick(const std::vector<CubeController*>& cubes) {
  if (cubes.empty()) return nullptr;
  return cubes[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(cubes.size())))];
}

// Gathers the distinct foreign teams among the cubes and lets the nearest one decide. With mobs
// alone, as after a mob-only scan, a random mob is taken.
CubeController* EnemyController::selectTarget(const std::vector<CubeController*>& cubes) {
  std::vector<int> others;
  for (CubeController* c : cubes)
    if (c->teamID != teamID && c->teamID != -1 &&
        std::find(others.begin(), others.end(), c->teamID) == others.end())
      others.push_back(c->teamID);
  if (others.empty()) {
    isFleeing = false;
    return randomPick(cubes);
  }

  ActorManager& am = *ActorManager::Instance;
  engine::Vec3 here = transform().position();
  float best = std::numeric_limits<float>::max();
  int nearest = others.front();
  for (int t : others) {
    engine::Vec3 d = am.getTeamPos(t) - here;
    // Squared distances order the same as real ones, so no root is needed.
    float sq = glm::dot(d, d);
    if (sq < best) {
      best = sq;
      nearest = t;
    }
  }
  if (nearest != 0) {
    isFleeing = true;
    return am.getTeamMaster(nearest);
  }

  if (engine().random().value() < 0.3f) return randomPick(cubes);
  isFleeing = false;
  engine::Vec3 v = am.getTeamPos(0) - here;
  // Both thicknesses are measured along the line between the teams, each toward the other. With
  // theirs 8 and own 5 the enemy goes for mobs (-1) to grow; at 8 against 8 it attacks the player
  // (0).
  int own = am.getThickness(teamID, v);
  int theirs = am.getThickness(0, -v);
  int wanted = theirs > own ? -1 : 0;
  std::vector<CubeController*> candidates;
  for (CubeController* c : cubes)
    if (c->teamID == wanted) candidates.push_back(c);
  return randomPick(candidates);
}

void EnemyController::moveAlong(engine::Vec3 delta) {
  // Normalizing makes speed independent of distance: at speed 3 and a 0.02 s frame the step is
  // 0.06 long. Its y part is dropped, so the root keeps its height.
  engine::Vec3 step = engine::normalizedOrZero(delta) * engine().time().deltaTime() * moveSpeed;
  engine::Vec3 p = transform().position();
  transform().setPosition({p.x + step.x, p.y, p.z + step.z});
}

void EnemyController::approachCenter() {
  if (approachTimer > approachInterval) {
    approachTimer = 0;
    crntState = EnemyState::Search;
    return;
  }
  approachTimer += engine().time().deltaTime();
  moveAlong(engine::Vec3(0.0f) - transform().position());
}

void EnemyController::approachTarget() {
  if (approachTimer > approachInterval) {
    approachTimer = 0;
    // A target that is gone or was recruited into this team calls for a new search. A foreign
    // team's cube is given up for mobs with a chance of one in five per interval; otherwise the
    // chase goes on.
    if (!target || target->teamID == teamID)
      crntState = EnemyState::Search;
    else if (target->teamID != -1 && engine().random().value() < 0.2f)
      crntState = EnemyState::SearchMobOnly;
    return;
  }
  approachTimer += engine().time().deltaTime();
  if (!target) {
    crntState = EnemyState::Search;
    return;
  }
  engine::Vec3 here = transform().position();
  engine::Vec3 there = target->transform().position();
  moveAlong(isFleeing ? here - there : there - here);
}

}  // namespace game
