#pragma once

#include "engine/core/Engine.h"
#include "game/GameFixture.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/actors/EnemyController.h"
#include "game/actors/GetAllChildren.h"
#include "game/match/ActorManager.h"

namespace testing_support {

/// The game scene with its title cleared away: an empty arena in which a test places teams and mobs
/// itself and moves them into each other through the physics layer.
struct ContactFixture : GameFixture {
  ContactFixture() {
    am().hideTitle();
    frame(0.02f);
  }

  /// Team 0 from the player's template, 10 + i from enemy shape `shape`, registered with the match
  /// controller as createPlayer/createEnemy would. An enemy's AI stays off unless asked for, so only
  /// the test moves the teams.
  game::ActorBase& team(int teamID, engine::Vec3 at, int shape = 0, bool ai = false) {
    auto& am = this->am();
    const engine::Template& t =
        teamID == 0 ? am.playerPrefab : am.enemyPrefabs[static_cast<std::size_t>(shape)];
    auto& root = engine.instantiate(t, at, engine::kIdentityRotation, am.ActorParent.get());
    auto* actor = root.getComponent<game::ActorBase>();
    if (teamID == 0) {
      am.playerActor = actor;
      actor->actorName = "Player";
    } else {
      actor->setTeamID(teamID);
      actor->actorName = "Enemy" + std::to_string(teamID - 10);
      while (static_cast<int>(am.enemyActor.size()) <= teamID - 10) am.enemyActor.emplace_back();
      am.enemyActor[static_cast<std::size_t>(teamID - 10)] = actor;
      root.getComponent<game::EnemyController>()->isActive = ai;
    }
    am.allActor.emplace_back(actor);
    return *actor;
  }

  game::CubeController& mob(engine::Vec3 at) {
    auto* cube = engine.instantiate<game::CubeController>(am().mobPrefab, at, engine::kIdentityRotation,
                                                          am().MobParent.get());
    cube->gameObject().setName("Mob");
    cube->teamID = -1;
    return *cube;
  }

  /// A member of `team` on its own: a mob its master recruits where the mob lies, clear of every other
  /// cube.
  game::CubeController& loneMember(game::ActorBase& team, engine::Vec3 at) {
    game::CubeController& m = mob(at);
    team.master->getComponent<game::CubeController>()->addFriend(m);
    return m;
  }

  /// The members of a team below its master, in tree order.
  std::vector<game::CubeController*> members(game::ActorBase& a) {
    std::vector<game::CubeController*> out;
    for (auto* o : game::GetAllChildren::GetAll(*a.master))
      out.push_back(o->getComponent<game::CubeController>());
    return out;
  }

  /// Exactly one physics step per frame.
  void steps(int n) {
    for (int i = 0; i < n; ++i) frame(0.02f);
  }
};

}  // namespace testing_support
