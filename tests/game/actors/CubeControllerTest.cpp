#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Device.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Text.h"
#include "game/ContactFixture.h"
#include "game/match/CoinPopupCtrl.h"
#include "game/panels/ClearPnlCtrl.h"
#include "game/panels/GameoverPnlCtrl.h"
#include "game/progress/SkinManager.h"
#include "game/prototype/GameManager.h"
#include "game/services/FirebaseManager.h"

using namespace game;
using engine::Ref;
using engine::Vec3;
using testing_support::ContactFixture;

namespace {

// The player's template: master at the root, members 0.5 to its left and right.
CubeController& rightMember(ContactFixture& fx, ActorBase& player) {
  return *fx.members(player)[1];
}

// Enemy shape 0 is a bar along z; its tail member sits 0.5 behind the master.
CubeController& tail(ContactFixture& fx, ActorBase& enemy) {
  return *fx.members(enemy)[2];
}

void placeTailAt(ActorBase& enemy, Vec3 tailAt) {
  enemy.transform().setPosition(tailAt + Vec3(0, 0, 0.5f));
}

// Moves the player's two side members two units behind the master, so that a cube can touch the master
// and nothing else of the team.
void tuckSideMembers(ContactFixture& fx, ActorBase& player) {
  Vec3 m = player.master->transform().position();
  auto members = fx.members(player);
  members[0]->transform().setPosition(m + Vec3(-0.5f, 0, -2));
  members[1]->transform().setPosition(m + Vec3(0.5f, 0, -2));
}

void shrinkArenaTo20(ActorManager& am) {
  am.boxWalls[0]->setLocalPosition({0, 0, 20});  // getWallSize reads wall0
  am.boxWalls[1]->setLocalPosition({20, 0, 0});
  am.boxWalls[2]->setLocalPosition({0, 0, -20});
  am.boxWalls[3]->setLocalPosition({-20, 0, 0});
}

// The texts of the "+N" coin popups on screen, oldest first.
std::vector<std::string> popupTexts(ActorManager& am) {
  std::vector<std::string> out;
  for (int i = 0; i < am.PopupParent->childCount(); ++i)
    if (auto* p = am.PopupParent->getChild(i).gameObject().getComponent<CoinPopupCtrl>())
      out.push_back(p->label->text());
  return out;
}

const std::vector<std::int64_t>& vibrations(ContactFixture& fx) {
  return fx.engine.system<engine::Device>().vibrations();
}

}  // namespace

TEST(CubeContacts, MobJoinsBelowTheTouchingMemberNotTheMaster) {
  ContactFixture fx;
  ActorBase& player = fx.team(0, {30, 0, 0});
  CubeController& mob = fx.mob({33, 0, 0});
  fx.steps(2);
  mob.transform().setPosition({30.9f, 0, 0});  // overlaps the right member only
  fx.steps(1);

  CubeController& member = rightMember(fx, player);
  ASSERT_EQ(mob.transform().parent(), &member.transform());
  EXPECT_EQ(mob.teamID, 0);
  EXPECT_FALSE(mob.isMaster);
  EXPECT_EQ(mob.gameObject().name(), "PCube");
  EXPECT_EQ(mob.body->material(), fx.am().p_Team_mat);
  EXPECT_EQ(mob.face->material(), fx.am().p_Face_mat);
  EXPECT_FALSE(mob.getComponent<engine::TrailRenderer>()->enabled());
  EXPECT_NEAR(mob.transform().position().x, 30.9f, 1e-4f);  // stays where it touched
  EXPECT_EQ(player.ChildCount(), 3);

  // An enemy's recruit is an "ECube".
  ActorBase& enemy = fx.team(12, {-30, 0, 0});
  CubeController& mob2 = fx.mob({-33, 0, 0});
  fx.steps(1);
  mob2.transform().setPosition({-30, 0, -0.9f});  // the tail of enemy 12's bar
  fx.steps(1);
  EXPECT_EQ(mob2.gameObject().name(), "ECube");
  EXPECT_EQ(mob2.teamID, 12);
  EXPECT_EQ(mob2.body->material(), fx.am().e_Team_mat[2]);
  EXPECT_EQ(enemy.ChildCount(), 4);
}

TEST(CubeContacts, MembersOfTwoTeamsDestroyEachOtherWithTheirSubtreesAndCoinsComeFromTheEnemySide) {
  ContactFixture fx;
  ActorBase& player = fx.team(0, {30, 0, 0});
  ActorBase& enemy = fx.team(10, {30, 0, 20});
  CubeController& e = tail(fx, enemy);
  std::vector<Ref<CubeController>> below;
  for (int i = 0; i < 4; ++i) {
    CubeController& m = fx.mob({36.0f + i, 0, 30});
    e.addFriend(m);
    below.emplace_back(m);
  }
  fx.steps(1);
  Ref<CubeController> p(rightMember(fx, player)), eRef(e);
  placeTailAt(enemy, {30.6f, 0, 0.4f});
  fx.steps(1);

  EXPECT_FALSE(p);
  EXPECT_FALSE(eRef);
  for (auto& b : below) EXPECT_FALSE(b);
  EXPECT_EQ(fx.am().crntEarnedCoinNum, 5);  // the enemy member and the four below it
  EXPECT_TRUE(player.IsAlive());
  EXPECT_TRUE(enemy.IsAlive());
  EXPECT_EQ(player.ChildCount(), 1);
  EXPECT_EQ(enemy.ChildCount(), 2);
}

TEST(CubeContacts, MemberTouchingAMasterDestroysOnlyThatMastersTeamTree) {
  ContactFixture fx;
  ActorBase& player = fx.team(0, {30, 0, 0});
  ActorBase& enemy = fx.team(10, {30, 0, 20}, 1);  // corner: its members lie to +x and +z of the master
  ActorBase& bystander = fx.team(11, {-30, 0, 20});
  fx.steps(1);
  int teamSize = enemy.ChildCount();
  std::vector<Ref<CubeController>> enemyMembers;
  for (auto* m : fx.members(enemy)) enemyMembers.emplace_back(m);
  // The enemy master lands on the player's right member, clear of the enemy's own members.
  enemy.transform().setPosition({30.9f, 0, 0.1f});
  Ref<CubeController> survivor(rightMember(fx, player));
  fx.steps(1);

  EXPECT_TRUE(survivor);
  EXPECT_FALSE(enemy.IsAlive());
  for (auto& m : enemyMembers) EXPECT_FALSE(m);
  EXPECT_EQ(enemy.ChildCount(), 0);
  EXPECT_EQ(fx.am().crntEarnedCoinNum, 1 + teamSize);
  EXPECT_EQ(fx.am().killCount, 1);  // masterDied(10, 0), once
  EXPECT_TRUE(bystander.IsAlive());
  fx.steps(1);
  EXPECT_FALSE(fx.am().clearPnl->gameObject().activeSelf());  // team 11 is still in
}

TEST(CubeContacts, TwoMastersDestroyEachOther) {
  ContactFixture fx;
  ActorBase& a = fx.team(10, {30, 0, 0});
  ActorBase& b = fx.team(11, {30, 0, 20}, 3);
  fx.steps(1);
  b.transform().setPosition({29.6f, 0, -0.3f});  // b's master on a's master; b's members lie behind
  fx.steps(1);
  EXPECT_FALSE(a.IsAlive());
  EXPECT_FALSE(b.IsAlive());
  EXPECT_EQ(fx.am().crntEarnedCoinNum, 0);  // no player cube involved
  EXPECT_EQ(fx.am().killCount, 0);
}

TEST(CubeContacts, SameTeamAndMobPairsDoNothing) {
  ContactFixture fx;
  ActorBase& a = fx.team(10, {30, 0, 0});
  ActorBase& b = fx.team(10, {30, 0, 20}, 3);  // a second root with the same team ID
  CubeController& m1 = fx.mob({-20, 0, 20});
  CubeController& m2 = fx.mob({-20, 0, 25});
  fx.steps(1);
  b.transform().setPosition({29.7f, 0, 0.2f});
  m2.transform().setPosition({-20.3f, 0, 20.2f});
  fx.steps(3);
  EXPECT_TRUE(a.IsAlive());
  EXPECT_TRUE(b.IsAlive());
  EXPECT_EQ(a.ChildCount(), 3);
  EXPECT_EQ(m1.teamID, -1);
  EXPECT_EQ(m2.teamID, -1);
  EXPECT_EQ(m1.transform().parent(), fx.am().MobParent.get());
}

TEST(CubeContacts, MobsVanishAtWallsMembersDoNot) {
  ContactFixture fx;
  Ref<CubeController> mob(fx.mob({45, 0, 0}));
  ActorBase& enemy = fx.team(10, {-45, 0, 0}, 4);  // cross: a member reaches 0.5 to -x of the master
  fx.steps(1);
  mob->transform().setPosition({49.9f, 0, 0});
  enemy.transform().setPosition({-49.3f, 0, 0});  // its left member overlaps wall3; the master does not
  fx.steps(2);
  EXPECT_FALSE(mob);
  EXPECT_EQ(enemy.ChildCount(), 4);
  EXPECT_NEAR(enemy.transform().position().x, -49.3f, 1e-4f);
}

TEST(CubeContacts, MasterTouchingAWallIsPushedBackInTheFirstStepOfTheContact) {
  struct Case {
    const char* name;
    int teamID;
    Vec3 at;
    Vec3 pushedTo;
    const char* wallLine;  // logged for the player's team only
  };
  for (const Case& c : {
           Case{"player at wall0 (+z)", 0, {3, 0, 19.9f}, {3, 0, 19.2f}, "壁名:wall0"},
           Case{"player at wall1 (+x)", 0, {19.9f, 0, 3}, {19.2f, 0, 3}, "壁名:wall1"},
           Case{"player at wall2 (-z)", 0, {3, 0, -19.9f}, {3, 0, -19.2f}, "壁名:wall2"},
           Case{"player at wall3 (-x)", 0, {-19.9f, 0, 3}, {-19.2f, 0, 3}, "壁名:wall3"},
           Case{"enemy 12 at wall1 (+x)", 12, {19.9f, 0, -5}, {19.2f, 0, -5}, nullptr},
       }) {
    SCOPED_TRACE(c.name);
    ContactFixture fx;
    shrinkArenaTo20(fx.am());
    ActorBase& team = fx.team(c.teamID, {0, 0, 0});
    fx.steps(1);
    engine::LogCapture log;
    team.transform().setPosition(c.at);
    fx.steps(1);  // the contact's first step, delivered as its enter
    Vec3 p = team.transform().position();
    EXPECT_NEAR(p.x, c.pushedTo.x, 1e-4f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_NEAR(p.z, c.pushedTo.z, 1e-4f);
    if (c.wallLine) {
      EXPECT_TRUE(log.contains(c.wallLine));
      EXPECT_TRUE(log.contains("ddddddddddddddddd"));
    } else {
      EXPECT_FALSE(log.contains("壁名:"));
      EXPECT_FALSE(log.contains("ddddddddddddddddd"));
    }
    // Clear of the wall now: it stays where it was put.
    fx.steps(2);
    EXPECT_NEAR(team.transform().position().x, c.pushedTo.x, 1e-4f);
    EXPECT_NEAR(team.transform().position().z, c.pushedTo.z, 1e-4f);
    EXPECT_EQ(team.ChildCount(), c.teamID == 0 ? 2 : 3);
  }
}

TEST(CubeContacts, MasterIsPushedBackAtEveryNewContactButNotByAWallOfAnotherName) {
  ContactFixture fx;
  ActorManager& am = fx.am();
  am.boxWalls[1]->setLocalPosition({20, 0, 0});
  am.boxWalls[0]->setLocalPosition({0, 0, 20});
  ActorBase& player = fx.team(0, {10, 0, 0});
  fx.steps(1);
  for (int i = 0; i < 3; ++i) {
    player.transform().setPosition({19.9f, 0, 3});
    fx.steps(1);
    EXPECT_NEAR(player.transform().position().x, 19.2f, 1e-4f) << i;
    EXPECT_NEAR(player.transform().position().z, 3.0f, 1e-4f);
  }

  am.boxWalls[3]->gameObject().setName("side");
  am.boxWalls[3]->setLocalPosition({-20, 0, 0});
  player.transform().setPosition({-19.9f, 0, 3});
  fx.steps(3);
  EXPECT_NEAR(player.transform().position().x, -19.9f, 1e-4f);
}

TEST(CubeContacts, ADeathSeenByTwoContactsInOneStepIsReportedAndPaidOnce) {
  struct Case {
    const char* name;
    // Sets up the two contacts so that the next step delivers both.
    std::function<void(ContactFixture&)> arrange;
    int kills;
    int popups;  // "Kill +1"
    std::vector<std::string> coinPopups;
    std::vector<std::int64_t> vibrations;
    int bursts;
    int banked;
    std::vector<int> ranks;
    bool won;
  };
  const Case cases[] = {
      {"two player members on one enemy master",
       [](ContactFixture& fx) {
         ActorBase& player = fx.team(0, {0, 0, -3});
         // A wedge, every member ahead of its master (+z), waiting on screen.
         ActorBase& enemy = fx.team(10, {0, 0, 8}, 5);
         fx.loneMember(player, {-0.3f, 0, 2.7f});
         fx.loneMember(player, {0.3f, 0, 2.7f});
         fx.steps(1);
         enemy.transform().setPosition({0, 0, 3});
       },
       1,
       1,
       {"+5"},
       {250, 1000},
       1,
       5,
       {1},
       true},
      {"two enemy cubes on the player's master",
       [](ContactFixture& fx) {
         ActorBase& player = fx.team(0, {0, 0, 0});
         ActorBase& a = fx.team(10, {-30, 0, 30});
         ActorBase& b = fx.team(11, {30, 0, 30});
         tuckSideMembers(fx, player);
         CubeController& fromA = fx.loneMember(a, {-25, 0, 25});
         CubeController& fromB = fx.loneMember(b, {25, 0, 25});
         fx.steps(1);
         fromA.transform().setPosition({-0.3f, 0, 0.3f});
         fromB.transform().setPosition({0.3f, 0, 0.3f});
       },
       0,
       0,
       {},
       {3},
       1,
       0,
       {3},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactFixture fx;
    ActorManager& am = fx.am();
    engine::LogCapture log;
    c.arrange(fx);
    fx.steps(1);  // both contacts
    fx.steps(1);  // the elimination check
    EXPECT_EQ(am.killCount, c.kills);
    EXPECT_EQ(am.PopupParent->childCount() - static_cast<int>(popupTexts(am).size()), c.popups);
    EXPECT_EQ(popupTexts(am), c.coinPopups);
    EXPECT_EQ(vibrations(fx), c.vibrations);
    EXPECT_EQ(am.FxParent->childCount(), c.bursts);
    EXPECT_EQ(SkinManager::Instance->coinNum, c.banked);
    EXPECT_EQ(am.crntEarnedCoinNum, 0);
    EXPECT_EQ(fx.engine.prefs().getInt("PLAY_COUNT", 0), 1);
    EXPECT_EQ(FirebaseManager::Instance->reportedRanks(), c.ranks);
    EXPECT_EQ(am.clearPnl->gameObject().activeSelf(), c.won);
    EXPECT_EQ(am.gameoverPnl->gameObject().activeSelf(), !c.won);
    EXPECT_FALSE(log.contains("ignored"));  // endGame was asked once
  }
}

TEST(CubeContacts, LossByAContactBanksTheMatchAndLaterContactsEarnNothingUntilTheNextStart) {
  ContactFixture fx;
  ActorManager& am = fx.am();
  ActorBase& player = fx.team(0, {0, 0, 0});
  ActorBase& killer = fx.team(10, {-30, 0, 30});
  ActorBase& late = fx.team(11, {-30, 0, -30}, 5);
  ActorBase& early = fx.team(12, {30, 0, -30}, 5);
  tuckSideMembers(fx, player);
  CubeController& fromKiller = fx.loneMember(killer, {-25, 0, 25});
  fx.loneMember(player, {9.7f, 0, -0.3f});    // where team 12's master will come
  fx.loneMember(player, {-10.3f, 0, -0.3f});  // where team 11's master will come
  fx.steps(1);

  // A kill while the match runs: team 12's master and its four members.
  early.transform().setPosition({10, 0, 0});
  fx.steps(2);
  ASSERT_FALSE(early.IsAlive());
  ASSERT_EQ(am.killCount, 1);
  ASSERT_EQ(am.crntEarnedCoinNum, 5);

  // Two steps before the frame's deferred destruction, as a long frame runs them: the loss, then a
  // player cube that is still there destroying team 11's master.
  engine::Physics& physics = fx.engine.system<engine::Physics>();
  fromKiller.transform().setPosition({0.3f, 0, 0.3f});
  physics.step();
  ASSERT_TRUE(am.gameoverPnl->gameObject().activeSelf());
  EXPECT_EQ(SkinManager::Instance->coinNum, 5);
  late.transform().setPosition({-10, 0, 0});
  physics.step();
  fx.steps(2);

  EXPECT_FALSE(player.IsAlive());
  EXPECT_FALSE(late.IsAlive());  // the contact rules still hold behind the panel
  EXPECT_TRUE(killer.IsAlive());
  EXPECT_EQ(am.killCount, 1);
  EXPECT_EQ(am.killCountText->text(), "<size=40>x </size>1");
  EXPECT_EQ(am.PopupParent->childCount(), 0);
  EXPECT_EQ(vibrations(fx), (std::vector<std::int64_t>{250, 3}));
  EXPECT_EQ(am.crntEarnedCoinNum, 0);
  EXPECT_EQ(SkinManager::Instance->coinNum, 5);
  EXPECT_EQ(fx.engine.prefs().getInt("PLAY_COUNT", 0), 1);
  EXPECT_EQ(FirebaseManager::Instance->reportedRanks(), (std::vector<int>{3}));

  // Back on the title nothing is earned either; the next match counts again.
  am.restart();
  fx.steps(1);
  EXPECT_EQ(am.crntEarnedCoinNum, 0);
  GameManager::instance->GameEndFlag = true;
  am.mobCount = 0;
  am.startGame();
  EXPECT_FALSE(am.matchEnded());
  am.masterDied(10, 0);
  EXPECT_EQ(am.killCount, 1);
}

TEST(CubeContacts, OffScreenDestructionLogsAndMakesNoBurstVisibleOneMakesOne) {
  ContactFixture fx;
  ActorManager& am = fx.am();
  ActorBase& player = fx.team(0, {40, 0, -40});  // far off to the side of the title camera
  ActorBase& enemy = fx.team(12, {40, 0, -20});
  fx.steps(2);
  engine::LogCapture log;
  placeTailAt(enemy, {40.6f, 0, -39.6f});
  fx.steps(1);
  EXPECT_TRUE(log.contains("not visible to create fx teamID:12"));
  EXPECT_TRUE(log.contains("not visible to create fx teamID:0"));
  EXPECT_EQ(am.FxParent->childCount(), 0);
  (void)player;

  // In front of the camera: a burst in the destroyed cube's team colour, gone after two seconds.
  ActorBase& p2 = fx.team(0, {0, 0, 0});
  ActorBase& e2 = fx.team(12, {0, 0, 10});
  fx.steps(2);
  ASSERT_TRUE(rightMember(fx, p2).body->isVisible());
  placeTailAt(e2, {0.6f, 0, 0.4f});
  fx.steps(1);
  ASSERT_GE(am.FxParent->childCount(), 1);
  std::vector<std::shared_ptr<engine::Material>> mats;
  for (int i = 0; i < am.FxParent->childCount(); ++i)
    mats.push_back(
        am.FxParent->getChild(i).gameObject().getComponent<engine::ParticleSystemRenderer>()->material());
  EXPECT_NE(std::find(mats.begin(), mats.end(), am.e_Team_mat[2]), mats.end());
  EXPECT_NE(std::find(mats.begin(), mats.end(), am.p_Team_mat), mats.end());
  EXPECT_EQ(fx.engine.system<engine::Device>().vibrations(), (std::vector<std::int64_t>{3}));
  fx.step(1.9);
  EXPECT_GE(am.FxParent->childCount(), 1);
  fx.step(0.2);
  EXPECT_EQ(am.FxParent->childCount(), 0);
}

TEST(CubeContacts, SkyMobFallsLandsOnceAndSettlesAsATrigger) {
  ContactFixture fx;
  CubeController& mob = fx.mob({12, 4, 12});
  mob.drop();
  auto* rb = mob.getComponent<engine::Rigidbody>();
  auto* box = mob.getComponent<engine::BoxCollider>();
  EXPECT_FALSE(box->isTrigger());
  EXPECT_TRUE(rb->useGravity());
  EXPECT_TRUE(mob.getComponent<engine::TrailRenderer>()->enabled());
  fx.steps(20);
  EXPECT_LT(mob.transform().position().y, 3.9f);  // it falls
  fx.steps(100);
  EXPECT_TRUE(box->isTrigger());
  EXPECT_FALSE(rb->useGravity());
  EXPECT_EQ(rb->constraints(), engine::Constraints::FreezePosition);
  EXPECT_FLOAT_EQ(mob.transform().localPosition().y, 0.0f);
  EXPECT_NEAR(mob.transform().position().x, 12.0f, 1e-3f);
  EXPECT_TRUE(mob.getComponent<engine::TrailRenderer>()->enabled());  // until recruited
  fx.steps(50);
  EXPECT_FLOAT_EQ(mob.transform().localPosition().y, 0.0f);
}

TEST(CubeContacts, EndOfGameSwitchStopsRecruitingAndDestructionButNotThePushBack) {
  ContactFixture fx;
  ActorManager& am = fx.am();
  GameManager::instance->GameEndFlag = true;
  ActorBase& player = fx.team(0, {30, 0, 0});
  ActorBase& enemy = fx.team(10, {30, 0, 20});
  Ref<CubeController> mob(fx.mob({-30, 0, 0}));
  Ref<CubeController> wallMob(fx.mob({45, 0, 10}));
  fx.steps(1);
  placeTailAt(enemy, {30.6f, 0, 0.4f});
  wallMob->transform().setPosition({49.9f, 0, 10});
  mob->transform().setPosition({29.1f, 0, 0});  // the player's left member
  fx.steps(3);
  EXPECT_EQ(player.ChildCount(), 2);
  EXPECT_EQ(enemy.ChildCount(), 3);
  EXPECT_TRUE(mob);
  EXPECT_EQ(mob->teamID, -1);
  EXPECT_TRUE(wallMob);

  am.boxWalls[1]->setLocalPosition({20, 0, 0});
  am.boxWalls[0]->setLocalPosition({0, 0, 20});
  player.transform().setPosition({19.9f, 0, -10});
  fx.steps(2);
  EXPECT_NEAR(player.transform().position().x, 19.2f, 1e-4f);
}

// The physics pairs no two cubes of one team (the contact rules ignore them): every cube of a team,
// recruits too, is in the team's collision group, one per team; a mob is in none and meets everyone.
TEST(CubeContacts, EachTeamIsOneCollisionGroupAndMobsAreInNone) {
  ContactFixture fx;
  ActorBase& player = fx.team(0, {30, 0, 0});
  ActorBase& enemy = fx.team(12, {-30, 0, 0});
  CubeController& mob = fx.mob({33, 0, 0});
  CubeController& loose = fx.mob({0, 0, 20});
  fx.steps(1);
  mob.transform().setPosition({30.9f, 0, 0});
  fx.steps(2);
  ASSERT_EQ(mob.teamID, 0);

  auto group = [](const CubeController& c) {
    return c.getComponent<engine::BoxCollider>()->collisionGroup();
  };
  struct Case {
    const char* name;
    ActorBase* team;
    int group;
  };
  for (const Case& c : {Case{"player", &player, 1}, Case{"enemy 12", &enemy, 13}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(group(*c.team->master->getComponent<CubeController>()), c.group);
    for (CubeController* member : fx.members(*c.team)) EXPECT_EQ(group(*member), c.group);
  }
  EXPECT_EQ(group(mob), 1);
  EXPECT_EQ(group(loose), 0);
  // The recruit still fights: an enemy member driven onto it, and onto it alone, takes both down.
  Ref<engine::GameObject> recruit(mob.gameObject()), enemyTail(tail(fx, enemy).gameObject());
  placeTailAt(enemy, {31.2f, 0, 0.3f});
  fx.steps(1);
  EXPECT_FALSE(recruit);
  EXPECT_FALSE(enemyTail);
  EXPECT_TRUE(enemy.IsAlive());
  EXPECT_EQ(player.ChildCount(), 2);
}

// The recruit pops as it is drawn, and only there: its transform and collider never change size, and
// after the pop it is drawn at exactly its own size again.
TEST(RecruitPop, TheRecruitSwellsAndSettlesToItsExactSizeWhileItsColliderStaysPut) {
  ContactFixture fx;
  ActorBase& player = fx.team(0, {30, 0, 0});
  CubeController& mob = fx.mob({33, 0, 0});
  fx.steps(2);
  EXPECT_EQ(mob.body->drawScale(), 1.0f) << "a mob on the floor";
  mob.transform().setPosition({30.9f, 0, 0});
  auto* collider = mob.getComponent<engine::BoxCollider>();
  const Vec3 size = collider->size();

  float peak = 0.0f, dip = 2.0f;
  for (int i = 0; i < 25; ++i) {  // 0.5 s
    fx.steps(1);
    ASSERT_EQ(mob.transform().parent(), &rightMember(fx, player).transform());
    EXPECT_EQ(mob.transform().localScale(), Vec3(1.0f));
    EXPECT_EQ(collider->size(), size);
    EXPECT_EQ(mob.face->drawScale(), mob.body->drawScale()) << "the face swells with its cube";
    peak = std::max(peak, mob.body->drawScale());
    dip = std::min(dip, mob.body->drawScale());
  }
  EXPECT_GT(peak, 1.25f);
  EXPECT_LT(peak, 1.36f);
  EXPECT_LT(dip, 1.0f);
  EXPECT_GT(dip, 0.85f);
  EXPECT_EQ(mob.body->drawScale(), 1.0f);
  EXPECT_EQ(mob.face->drawScale(), 1.0f);
  EXPECT_EQ(rightMember(fx, player).body->drawScale(), 1.0f) << "the recruiter does not pop";
}

namespace {
struct CoinPopupCase {
  const char* name;
  /// Sets up a contact in view of the title camera, near the arena's centre.
  std::function<void(ContactFixture&)> contact;
  /// The popups' texts, in the order they appear; none when the player earns nothing.
  std::vector<std::string> popups;
  int coins;
};

std::ostream& operator<<(std::ostream& out, const CoinPopupCase& c) {
  return out << c.name;
}

const CoinPopupCase kCoinPopupCases[] = {
    {"PlayerMemberCrushesAMemberWithFourBelow",
     [](ContactFixture& fx) {
       fx.team(0, {0, 0, 0});
       ActorBase& enemy = fx.team(12, {0, 0, 10});
       CubeController& e = tail(fx, enemy);
       for (int i = 0; i < 4; ++i) e.addFriend(fx.mob({6.0f + static_cast<float>(i), 0, 12}));
       fx.steps(2);
       placeTailAt(enemy, {0.6f, 0, 0.4f});
     },
     {"+5"},
     5},
    {"PlayerMemberCrushesAMasterOfFourCubes",
     [](ContactFixture& fx) {
       fx.team(0, {0, 0, 0});
       ActorBase& enemy = fx.team(10, {0, 0, 10}, 1);  // corner: master and four members
       fx.steps(2);
       enemy.transform().setPosition({0.9f, 0, 0.1f});  // its master on the player's right member
     },
     {"+5"},
     5},
    {"TwoMembersCrushedSideBySideMakeOneSum",
     [](ContactFixture& fx) {
       fx.team(0, {1, 0, 0});  // members at x = 0.5 and 1.5
       ActorBase& enemy = fx.team(12, {0, 0, 10});
       CubeController& a = fx.loneMember(enemy, {-6, 0, 12});
       CubeController& b = fx.loneMember(enemy, {6, 0, 12});
       fx.steps(2);
       // Each on one player member, clear of the player's master.
       a.transform().setPosition({0.4f, 0, 0.45f});
       b.transform().setPosition({1.6f, 0, 0.45f});
     },
     {"+2"},
     2},
    {"TwoEnemyTeamsCrushEachOther",
     [](ContactFixture& fx) {
       fx.team(11, {0, 0, 0});
       ActorBase& enemy = fx.team(12, {0, 0, 10});
       fx.steps(2);
       placeTailAt(enemy, {0.6f, 0, 0.4f});
     },
     {},
     0},
};

class CoinPopups : public testing::TestWithParam<CoinPopupCase> {};
}  // namespace

// A "+N" rises where the player's team destroyed cubes, N being what the match pays for them; it
// stays pinned over that spot on the screen and is gone after a little more than a second.
TEST_P(CoinPopups, ShowWhatThePlayerEarnsWhereTheCubesWere) {
  ContactFixture fx;
  ActorManager& am = fx.am();
  am.headerPnl->setActive(true);  // as in a match: the popups live in the header
  GetParam().contact(fx);
  fx.steps(1);
  EXPECT_EQ(am.crntEarnedCoinNum, GetParam().coins);
  EXPECT_EQ(popupTexts(am), GetParam().popups);
  if (GetParam().popups.empty()) return;

  engine::Transform& popup = am.PopupParent->getChild(0);
  engine::Vec3 first = popup.position();
  // The contact at about x = 0.6, z = 0.4 as the title camera sees it from above the arena's centre:
  // a little right of the middle of the 1080 x 1920 headless screen (pixels, origin bottom-left).
  EXPECT_GT(first.x, 560.0f);
  EXPECT_LT(first.x, 760.0f);
  EXPECT_GT(first.y, 900.0f);
  EXPECT_LT(first.y, 1060.0f);
  fx.step(0.6);
  ASSERT_EQ(popupTexts(am).size(), GetParam().popups.size());
  EXPECT_NEAR(popup.position().x, first.x, 1.0f);
  EXPECT_GT(popup.position().y, first.y + 30.0f) << "it rises";
  fx.step(0.6);
  EXPECT_TRUE(popupTexts(am).empty());
}

INSTANTIATE_TEST_SUITE_P(Contacts, CoinPopups, testing::ValuesIn(kCoinPopupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy's cubes are handed their parts by the build instead of looking them up: each one, master
// (with a crown plate beside its face) or member or mob, recolours the body and face plate a lookup
// finds and drops the body a lookup finds.
TEST(CubeParts, EveryTemplatesCubesRecolourAndDropTheirOwnParts) {
  ContactFixture fx;
  ActorManager& am = fx.am();
  std::vector<const engine::Template*> templates{&am.playerPrefab, &am.mobPrefab, &am.titleActorPrefab,
                                                 &am.emptyEnemyPrefab};
  for (const engine::Template& e : am.enemyPrefabs) templates.push_back(&e);
  auto bodyMat = engine::Material::create({.name = "body"});
  auto faceMat = engine::Material::create({.name = "face"});
  for (const engine::Template* t : templates) {
    SCOPED_TRACE(t->name);
    engine::GameObject& root =
        fx.engine.instantiate(*t, {0, 0, 40}, engine::kIdentityRotation, am.ActorParent.get());
    std::vector<CubeController*> cubes = root.getComponentsInChildren<CubeController>(true);
    ASSERT_FALSE(cubes.empty());
    for (CubeController* cube : cubes) {
      engine::Transform* plate = cube->transform().find("Face");
      ASSERT_NE(plate, nullptr);
      auto* bodyRenderer = cube->getComponent<engine::MeshRenderer>();
      auto* faceRenderer = plate->gameObject().getComponent<engine::MeshRenderer>();
      auto* body = cube->getComponent<engine::Rigidbody>();
      cube->changeMaterial(bodyMat, faceMat);
      EXPECT_EQ(bodyRenderer->material(), bodyMat);
      EXPECT_EQ(faceRenderer->material(), faceMat);
      ASSERT_FALSE(body->useGravity());
      cube->drop();
      EXPECT_TRUE(body->useGravity());
    }
    fx.engine.destroyImmediate(root);
  }
}
