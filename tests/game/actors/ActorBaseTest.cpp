/*
 * Checks how a team root keeps track of the cubes below its master: listing, counting and clearing
 * the tree, reading dead or alive, recolouring on a team change, and measuring thickness in a
 * direction. The first three tests build bare trees of named objects, because listing depends on
 * names and parentage, not on cubes. The last two instantiate enemy templates and read their
 * cubes. Each test loads its own game scene. Ordinary destruction waits for the end of the frame,
 * so a frame runs before objects are expected gone; destroyImmediate needs none.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/ContactFixture.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/actors/GetAllChildren.h"
#include "game/scene/SceneTemplates.h"

using namespace game;
using testing_support::GameFixture;

namespace {

// Creation order under one parent matters: it is the sibling order the pre-order expectations rely
// on.
engine::GameObject& named(GameFixture& fx, const char* name, engine::GameObject& parent) {
  return fx.object(name, &parent.transform());
}

std::vector<std::string> names(const std::vector<engine::GameObject*>& list) {
  std::vector<std::string> out;
  for (auto* o : list) out.push_back(o->name());
  return out;
}

// A team root with an actor and a bare master (no cubes): enough for the tree rules.
ActorBase& bareTeam(GameFixture& fx) {
  auto& root = fx.object("Team");
  auto& actor = root.addComponent<ActorBase>();
  actor.master = engine::Ref<engine::GameObject>(named(fx, "Master", root));
  return actor;
}

}  // namespace

TEST(ActorBase, ListsTheTreeInPreOrderSkippingAnyFaceChildWithItsSubtree) {
  GameFixture fx;
  ActorBase& team = bareTeam(fx);
  engine::GameObject& master = *team.master;
  EXPECT_TRUE(team.IsAlive());
  EXPECT_EQ(team.ChildCount(), 0);

  // X holds Y, which holds Z; LeftFace holds UnderFace; W comes last. Pre-order gives X, Y, Z, W,
  // so UnderFace is left out although its own name is no face name.
  auto& x = named(fx, "X", master);
  auto& y = named(fx, "Y", x);
  named(fx, "Z", y);
  auto& face = named(fx, "LeftFace", master);
  named(fx, "UnderFace", face);
  named(fx, "W", master);

  EXPECT_EQ(names(GetAllChildren::GetAll(master)), (std::vector<std::string>{"X", "Y", "Z", "W"}));
  EXPECT_EQ(team.ChildCount(), 4);
  EXPECT_EQ(GetAllChildren::Count(master), 4);
  // This adds Leaf as a fifth countable object, so the removal below has X, W and Leaf to take as
  // direct children.
  EXPECT_TRUE(GetAllChildren::GetAll(named(fx, "Leaf", master)).empty());

  // removeAllChild takes every direct child but the face ones, with their subtrees.
  team.removeAllChild();
  // The removed children leave the tree only when the frame ends. LeftFace then remains as a real
  // child while ChildCount reads 0.
  fx.frame();
  EXPECT_EQ(master.transform().childCount(), 1);
  EXPECT_EQ(master.transform().getChild(0).gameObject().name(), "LeftFace");
  EXPECT_EQ(team.ChildCount(), 0);
}

// ChildCount is kept between calls; every change to the master's tree must show in the next call.
TEST(ActorBase, ChildCountFollowsEveryChangeToTheTree) {
  GameFixture fx;
  ActorBase& team = bareTeam(fx);
  ActorBase& rival = bareTeam(fx);
  engine::GameObject& master = *team.master;
  EXPECT_EQ(team.ChildCount(), 0);

  auto& x = named(fx, "X", master);
  auto& y = named(fx, "Y", x);
  EXPECT_EQ(team.ChildCount(), 2) << "children created";
  named(fx, "Z", y);
  EXPECT_EQ(team.ChildCount(), 3) << "a grandchild created deep down";

  // Renaming alters no parent link, so a kept count has to notice name changes as well as
  // structural ones.
  x.setName("XFace");
  EXPECT_EQ(team.ChildCount(), 0) << "renamed into a face: its subtree drops out";
  x.setName("X");
  EXPECT_EQ(team.ChildCount(), 3) << "renamed back";

  // Y takes Z along: the team keeps only X, and the rival goes from 0 to 2.
  y.transform().setParent(&rival.master->transform());
  EXPECT_EQ(team.ChildCount(), 1) << "subtree moved to the rival";
  EXPECT_EQ(rival.ChildCount(), 2);
  auto& mob = fx.object("Mob");
  mob.transform().setParent(&x.transform());
  EXPECT_EQ(team.ChildCount(), 2) << "a mob recruited below a member";

  fx.engine.destroy(x);
  EXPECT_EQ(team.ChildCount(), 2) << "destroy waits for the end of the frame";
  fx.frame();
  EXPECT_EQ(team.ChildCount(), 0) << "member and its subtree removed";

  // Both teams now share one master, so a count kept for the old master must not be returned.
  // Destroying Y with Z then empties both at once, without a frame.
  team.master = rival.master;
  EXPECT_EQ(team.ChildCount(), 2) << "another master";
  fx.engine.destroyImmediate(rival.master->transform().getChild(0).gameObject());
  EXPECT_EQ(team.ChildCount(), 0);
  EXPECT_EQ(rival.ChildCount(), 0);
}

// A master marked for destruction still counts as alive, with its members, until the frame ends;
// only then do IsAlive and ChildCount change.
TEST(ActorBase, DestroyedMasterReadsDeadAndEmptyFromTheEndOfTheFrame) {
  GameFixture fx;
  ActorBase& team = bareTeam(fx);
  named(fx, "A", *team.master);
  named(fx, "B", *team.master);
  fx.engine.destroy(*team.master);
  EXPECT_TRUE(team.IsAlive());
  EXPECT_EQ(team.ChildCount(), 2);
  fx.frame();
  EXPECT_FALSE(team.IsAlive());
  EXPECT_EQ(team.ChildCount(), 0);
  EXPECT_TRUE(team.gameObject().activeSelf());  // the root stays
}

TEST(ActorBase, SetTeamIdRecoloursMasterAndMembers) {
  GameFixture fx;
  ActorManager& am = fx.am();
  // Enemy shape 0: a master and three members.
  auto& root =
      fx.engine.instantiate(am.enemyPrefabs[0], {5, 0, 5}, engine::kIdentityRotation, am.ActorParent.get());
  auto* actor = root.getComponent<ActorBase>();
  // Enemy team IDs start at 10, so team 12 uses index 2 of each enemy material list.
  actor->setTeamID(12);
  EXPECT_EQ(actor->teamID, 12);

  auto* masterCube = actor->master->getComponent<CubeController>();
  EXPECT_TRUE(masterCube->isMaster);
  EXPECT_EQ(masterCube->teamID, 12);
  EXPECT_EQ(masterCube->body->material(), am.e_Master_mat[2]);
  EXPECT_EQ(masterCube->face->material(), am.e_Face_mat[2]);
  // The actor's own face takes the master material, unlike the cubes' faces, which take the face
  // material.
  EXPECT_EQ(actor->face->material(), am.e_Master_mat[2]);
  auto members = GetAllChildren::GetAll(*actor->master);
  // Stops the test on a wrong count; with an empty list the loop below would check nothing and
  // pass.
  ASSERT_EQ(members.size(), 3u);
  for (auto* m : members) {
    auto* cube = m->getComponent<CubeController>();
    ASSERT_NE(cube, nullptr);
    EXPECT_FALSE(cube->isMaster);
    EXPECT_EQ(cube->teamID, 12);
    EXPECT_EQ(cube->body->material(), am.e_Team_mat[2]);
    EXPECT_EQ(cube->face->material(), am.e_Face_mat[2]);
  }
}

TEST(ActorBase, ThicknessCountsOnlyItsOwnTeamsCubesInTheSphereAhead) {
  testing_support::ContactFixture fx;
  ActorManager& am = fx.am();
  // Unlike the fixture's team(), this adds the actor to neither enemyActor nor allActor, which the
  // last expectation depends on.
  auto make = [&](int shape, engine::Vec3 at, int id) -> ActorBase& {
    auto& root = fx.engine.instantiate(am.enemyPrefabs[static_cast<std::size_t>(shape)], at,
                                       engine::kIdentityRotation, am.ActorParent.get());
    auto* a = root.getComponent<ActorBase>();
    a->setTeamID(id);
    return *a;
  };
  ActorBase& mine = make(3, {0, 0, 0}, 10);   // block: master + 3
  ActorBase& other = make(4, {4, 0, 0}, 11);  // cross of another team, inside the sphere toward +x
  // Five mobs at x = 6 to 10 with team ID -1; they must not raise any count.
  for (int i = 0; i < 5; ++i) {
    auto* mob = fx.engine.instantiate<CubeController>(am.mobPrefab, {6.0f + i, 0, 3},
                                                      engine::kIdentityRotation, am.MobParent.get());
    mob->teamID = -1;
  }
  fx.frame();
  EXPECT_EQ(mine.Thickness(10, {1, 0, 0}), 4);
  EXPECT_EQ(mine.Thickness(10, {0, 0, 0}), 4);  // a zero direction centres the sphere on the root
  // Toward -x the sphere ends at the root: only the block's column at x = 0 is inside.
  EXPECT_EQ(mine.Thickness(10, {-1, 0, 0}), 2);
  // The cross has five cubes, a master and four arms; without the +x arm, 4 remain.
  EXPECT_EQ(other.Thickness(10, {-1, 0, 0}), 4);  // the cross's far arm is just outside
  EXPECT_EQ(am.getThickness(10, {1, 0, 0}), 0);   // not in the enemy list: the registry knows no team 10
}
