#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/actors/EnemyState.h"

namespace game {

class CubeController;

/// The enemy AI on an enemy team root: scan, pick a target (a mob, a player cube, or another enemy's
/// master to run from), move toward or away from it, re-decide once per interval, else drift to the centre.
class EnemyController : public engine::Component {
 public:
  EnemyState crntState = EnemyState::Search;
  float approachInterval = 1.0f;
  float approachTimer = 0.0f;
  bool isFleeing = false;
  bool isActive = true;

  void start() override;
  void update() override;

  void findSomething(bool mobOnly);
  std::vector<CubeController*> scanCubes(float radius, bool mobOnly) const;
  CubeController* selectTarget(const std::vector<CubeController*>& cubes);
  void approachCenter();
  void approachTarget();
  void giveUpApproach() { crntState = EnemyState::SearchMobOnly; }
  bool StopApproach() const { return approachTimer > approachInterval; }
  bool HasTarget() const;
  CubeController* currentTarget() const;
  int team() const { return teamID; }

 private:
  // The inspector edits the scene values kept here.
  friend class DebugSheets;
  void moveAlong(engine::Vec3 delta);
  CubeController* randomPick(const std::vector<CubeController*>& cubes);

  float moveSpeed = 3.0f;
  int teamID = 0;
  engine::Ref<CubeController> target;
};

}  // namespace game
