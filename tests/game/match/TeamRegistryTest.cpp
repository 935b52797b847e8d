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

TEST(TeamRegistry, EveryLookupFollowsTheOneRuleOnTeamIds) {
  RegistryFixture fx;
  ActorManager& am = fx.am();
  ASSERT_EQ(am.enemyActor.size(), 6u);
  struct Case {
    int id;
    int enemy;  // -2 the player, -1 the mob entry, else the enemy index
  };
  const Case cases[] = {{-1, -1}, {0, -2}, {3, -1}, {5, -1}, {10, 0}, {12, 2}, {15, 5}, {16, 0}};
  engine::Vec3 dir(1, 0, 0);
  for (Case c : cases) {
    SCOPED_TRACE("teamID " + std::to_string(c.id));
    bool player = c.enemy == -2, mob = c.enemy == -1;
    auto e = static_cast<std::size_t>(std::max(c.enemy, 0));
    EXPECT_EQ(am.getMaterial_Team(c.id), player ? am.p_Team_mat : mob ? am.mob_mat : am.e_Team_mat[e]);
    EXPECT_EQ(am.getMaterial_Master(c.id), player ? am.p_Master_mat : mob ? am.mob_mat : am.e_Master_mat[e]);
    EXPECT_EQ(am.getMaterial_Face(c.id), player ? am.p_Face_mat : mob ? am.mob_mat : am.e_Face_mat[e]);
    EXPECT_EQ(am.getTeamColor(c.id), am.getMaterial_Team(c.id)->color());
    ActorBase* actor = player ? am.playerActor.get() : mob ? nullptr : am.enemyActor[e].get();
    EXPECT_EQ(am.getTeamActor(c.id), actor);
    EXPECT_EQ(am.getTeamMaster(c.id), actor ? actor->master->getComponent<CubeController>() : nullptr);
    EXPECT_EQ(am.getTeamPos(c.id), actor ? actor->transform().position() : engine::Vec3(0.0f));
    EXPECT_EQ(am.getMobCount(c.id), actor ? actor->ChildCount() : 0);
    EXPECT_EQ(am.getThickness(c.id, dir), actor ? actor->Thickness(10, dir) : 0);
    if (actor) {
      EXPECT_GT(am.getThickness(c.id, engine::Vec3(0.0f)), 0);
    }
  }
  // The team colours are told apart at a glance.
  for (int a = 0; a < 7; ++a)
    for (int b = a + 1; b < 7; ++b) {
      engine::Color x = am.getTeamColor(a == 0 ? 0 : 9 + a), y = am.getTeamColor(b == 0 ? 0 : 9 + b);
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
  cubes.push_back(am.playerActor->master.get());
  for (auto* o : cubes) EXPECT_EQ(o->getComponent<CubeController>()->face->material(), am.p_Face_mat);

  am.randomEnemyTeamFace();
  for (auto& m : am.e_Face_mat) {
    bool fromList = false;
    for (auto& s : skins.skinList) fromList |= s->texture() == m->mainTexture();
    EXPECT_TRUE(fromList);
  }
}
