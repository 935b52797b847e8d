/*
 * Checks how ActorManager turns a team ID into materials, colour, actor, master, position and
 * counts, and how the camera and the faces follow team data. The fixture starts a match without
 * mobs and runs one frame, so that the player and the six enemy teams exist before a lookup.
 * Expected results are written out as table entries, so a mistake in the ID rule can't be repeated
 * in the test.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "game/GameFixture.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/actors/GetAllChildren.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/progress/SkinManager.h"
#include "game/prototype/GameManager.h"

using namespace game;
using testing_support::GameFixture;

namespace {
struct RegistryFixture : GameFixture {
  RegistryFixture() {
    GameManager::instance->GameEndFlag = true;
    am().mobCount = 0;
    am().startGame();
    frame();
  }
};
}  // namespace

namespace {
// The entries a team ID can resolve to, named in the table below rather than derived from the ID.
struct Entry {
  std::shared_ptr<engine::Material> team, master, face;
  // Borrowed from the manager, and null for IDs that belong to no team.
  ActorBase* actor;
};
Entry playerEntry(ActorManager& am) {
  return {am.p_Team_mat, am.p_Master_mat, am.p_Face_mat, am.playerActor.get()};
}
// Neutral cubes use one material for all three roles and have no actor.
Entry mobEntry(ActorManager& am) {
  return {am.mob_mat, am.mob_mat, am.mob_mat, nullptr};
}
Entry enemyEntry(ActorManager& am, std::size_t i) {
  return {am.e_Team_mat[i], am.e_Master_mat[i], am.e_Face_mat[i], am.enemyActor[i].get()};
}
}  // namespace

TEST(TeamRegistry, EveryLookupFollowsTheOneRuleOnTeamIds) {
  RegistryFixture fx;
  ActorManager& am = fx.am();
  ASSERT_EQ(am.enemyActor.size(), 6u);
  struct Case {
    int id;
    Entry expected;
  };
  // Enemy IDs start at 10 and wrap after six: 12 gives index 2, 15 gives 5, and 16 gives (16 - 10)
  // % 6 = 0. The values -1, 3 and 5 lie outside both ranges and resolve to the neutral entry.
  const Case cases[] = {
      {-1, mobEntry(am)},      {0, playerEntry(am)},    {3, mobEntry(am)},       {5, mobEntry(am)},
      {10, enemyEntry(am, 0)}, {12, enemyEntry(am, 2)}, {15, enemyEntry(am, 5)}, {16, enemyEntry(am, 0)},
  };
  engine::Vec3 dir(1, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE("teamID " + std::to_string(c.id));
    // Comparing shared pointers asks for the very same material object, not one that merely looks
    // alike.
    EXPECT_EQ(am.getMaterial_Team(c.id), c.expected.team);
    EXPECT_EQ(am.getMaterial_Master(c.id), c.expected.master);
    EXPECT_EQ(am.getMaterial_Face(c.id), c.expected.face);
    EXPECT_EQ(am.getTeamColor(c.id), c.expected.team->color());
    ActorBase* actor = c.expected.actor;
    EXPECT_EQ(am.getTeamActor(c.id), actor);
    // An ID without a team must give null, zero or the origin instead of failing. The checks after
    // this block dereference the actor, hence the continue.
    if (!actor) {
      EXPECT_EQ(am.getTeamMaster(c.id), nullptr);
      EXPECT_EQ(am.getTeamPos(c.id), engine::Vec3(0.0f));
      EXPECT_EQ(am.getMobCount(c.id), 0);
      EXPECT_EQ(am.getThickness(c.id, dir), 0);
      continue;
    }
    EXPECT_EQ(am.getTeamMaster(c.id), actor->master->getComponent<CubeController>());
    EXPECT_EQ(am.getTeamPos(c.id), actor->transform().position());
    EXPECT_EQ(am.getMobCount(c.id), actor->ChildCount());
    EXPECT_GE(am.getMobCount(c.id), 2) << "every team starts with members";
    EXPECT_EQ(am.getThickness(c.id, dir), actor->Thickness(10, dir));
    // A zero direction is a valid input too and must still give a positive thickness.
    EXPECT_GT(am.getThickness(c.id, engine::Vec3(0.0f)), 0);
  }
  // The team colours are told apart at a glance.
  const int ids[] = {0, 10, 11, 12, 13, 14, 15};
  for (int a : ids)
    for (int b : ids) {
      // Takes each pair once and skips a colour against itself, which leaves 21 pairs of the seven
      // IDs.
      if (b <= a) continue;
      engine::Color x = am.getTeamColor(a), y = am.getTeamColor(b);
      // Sums the channel differences without alpha: 0.1 in each of the three gives 0.3 and passes.
      float diff = std::fabs(x.r - y.r) + std::fabs(x.g - y.g) + std::fabs(x.b - y.b);
      EXPECT_GT(diff, 0.25f) << a << " vs " << b;
    }
}

TEST(TeamRegistry, CameraRisesWithTheTeamAndDropsBack) {
  RegistryFixture fx;
  ActorManager& am = fx.am();
  engine::Transform& rig = *am.jpc->vcamPlayer;
  float start = am.vcamInitY;
  EXPECT_FLOAT_EQ(rig.localPosition().y, start);
  am.setCam(30);
  // A quarter second in, the rig must be between the two heights, which shows a gradual rise and
  // not a jump; by 0.55 s it has arrived.
  fx.step(0.25);
  EXPECT_GT(rig.localPosition().y, start);
  EXPECT_LT(rig.localPosition().y, start + 2.01f);
  fx.step(0.3);
  EXPECT_NEAR(rig.localPosition().y, start + 2.01f, 1e-4f);
  am.setCam(0);
  fx.step(0.6);
  EXPECT_NEAR(rig.localPosition().y, start, 1e-4f);
}

TEST(TeamRegistry, PlayerFacesWearTheSelectedSkinEnemiesRandomOnes) {
  RegistryFixture fx;
  ActorManager& am = fx.am();
  SkinManager& skins = *SkinManager::Instance;
  ASSERT_GE(skins.skinList.size(), 20u);
  skins.crntSkinID = 4;
  am.setPlayerTeamFace();
  EXPECT_EQ(am.p_Face_mat->mainTexture(), skins.skinList[4]->texture());
  auto cubes = GetAllChildren::GetAll(*am.playerActor->master);
  // The master is added by hand so that its own face is checked along with those of its members.
  cubes.push_back(am.playerActor->master.get());
  // The player's cubes share one face material, so a texture set on it reaches them all.
  for (auto* o : cubes) EXPECT_EQ(o->getComponent<CubeController>()->face->material(), am.p_Face_mat);

  am.randomEnemyTeamFace();
  for (auto& m : am.e_Face_mat) {
    bool fromList = false;
    // Any texture of the list will do, and two enemy teams may wear the same one.
    for (auto& s : skins.skinList) fromList |= s->texture() == m->mainTexture();
    EXPECT_TRUE(fromList);
  }
}
