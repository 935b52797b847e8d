/*
 * Drives enemy teams through simulated frames in a contact scene and checks how their AI searches,
 * chases, flees and drifts to the centre. A test places teams and mobs, runs one frame so that the
 * controller starts and makes its first choice, then reads its state, target and flee flag. Later
 * frames advance a timer; once it passes the interval, a frame decides again instead of moving.
 * Several tests write the state, timer or active flag directly to reach one decision, so the order
 * of those writes and the frames matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/ContactFixture.h"
#include "game/actors/EnemyController.h"

using namespace game;
using engine::Vec3;
using testing_support::ContactFixture;

namespace {

struct AiFixture : ContactFixture {
  // Dereferences the lookup unchecked, so the actor must carry an EnemyController.
  EnemyController& ai(ActorBase& a) { return *a.getComponent<EnemyController>(); }
  float horizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

}  // namespace

TEST(EnemyAi, DriftsToTheCentreWithNothingInRangeThenSearchesAgain) {
  AiFixture fx;
  ActorBase& e = fx.team(10, {30, 0, 30}, 0, true);
  EnemyController& ai = fx.ai(e);
  fx.frame();  // start, then the search finds nothing within 20
  EXPECT_EQ(ai.crntState, EnemyState::ToCenter);
  Vec3 p0 = e.transform().position();
  fx.step(0.5);
  Vec3 p1 = e.transform().position();
  // Half a second at 3 units a second is 1.5; the tolerance is little more than one frame's travel
  // of 0.05.
  EXPECT_NEAR(glm::length(p0) - glm::length(p1), 1.5f, 0.06f);  // 3 units a second toward the origin
  EXPECT_NEAR(p1.x, p1.z, 1e-3f);
  EXPECT_FLOAT_EQ(p1.y, 0.0f);
  // Just over the interval from a timer at 0: back to Search (and at once to ToCenter again).
  bool searched = false;
  // With the 30 frames already run, 40 more reach about 1.17 s. The timer reads exactly 0 only in
  // the frame that resets it, so it is checked after every frame.
  for (int i = 0; i < 40 && !searched; ++i) {
    fx.frame();
    searched = ai.approachTimer == 0.0f;
  }
  EXPECT_TRUE(searched);
}

TEST(EnemyAi, ChasesAMobAndKeepsItAtEveryReDecision) {
  AiFixture fx;
  ActorBase& e = fx.team(10, {0, 0, 30}, 0, true);
  CubeController& mob = fx.mob({12, 0, 30});
  EnemyController& ai = fx.ai(e);
  fx.frame();
  ASSERT_EQ(ai.crntState, EnemyState::ToTarget);
  EXPECT_EQ(ai.currentTarget(), &mob);
  EXPECT_FALSE(ai.isFleeing);
  for (int i = 0; i < 150; ++i) {  // 2.5 s: two re-decisions, still short of the mob
    fx.frame();
    ASSERT_EQ(ai.crntState, EnemyState::ToTarget) << i;
    ASSERT_EQ(ai.currentTarget(), &mob);
  }
  // 2.5 s at 3 units a second is about 7.5 of the 12 units to the mob, less the frames spent
  // re-deciding.
  EXPECT_GT(e.transform().position().x, 5.0f);
  EXPECT_NEAR(e.transform().position().z, 30.0f, 1e-3f);
}

TEST(EnemyAi, AttacksThePlayerOnlyWhenAtLeastAsThick) {
  struct Case {
    int playerExtra, enemyExtra;
    bool expectMob;
  };
  // Bare, the player's row of three is thicker toward the enemy than the enemy's block (3 to 2).
  for (Case c : {Case{8, 0, true}, Case{0, 1, false}, Case{0, 6, false}}) {
    SCOPED_TRACE(std::to_string(c.playerExtra) + " / " + std::to_string(c.enemyExtra));
    AiFixture fx;
    ActorBase& player = fx.team(0, {0, 0, 0});
    ActorBase& enemy = fx.team(10, {0, 0, 6}, 3, true);
    fx.mob({8, 0, 8});
    // Adds recruits in rows of five, x from -1 to 1, on the side facing the other team. Eight for
    // the player give five at z 1.0 and three at z 1.5.
    auto add = [&](ActorBase& team, int n, float z, float dz) {
      for (int i = 0; i < n; ++i) {
        CubeController& m =
            fx.mob({-1.0f + 0.5f * static_cast<float>(i % 5), 0, z + dz * static_cast<float>(i / 5)});
        team.master->getComponent<CubeController>()->addFriend(m);
      }
    };
    add(player, c.playerExtra, 1.0f, 0.5f);
    add(enemy, c.enemyExtra, 5.0f, -0.5f);
    EnemyController& ai = fx.ai(enemy);
    // Keeps the enemy from deciding or moving during the frame, so the thickness and the scan are
    // taken from the layout as placed.
    ai.isActive = false;
    fx.frame();
    int own = fx.am().getThickness(10, player.transform().position() - enemy.transform().position());
    int theirs = fx.am().getThickness(0, enemy.transform().position() - player.transform().position());
    ASSERT_EQ(theirs > own, c.expectMob) << own << " vs " << theirs;
    if (c.enemyExtra == 1) {
      EXPECT_EQ(own, theirs);
    }

    // Both the mob, about 8.2 away, and the player's team, 6 away, lie within 15, so thickness and
    // not range settles the choice.
    auto cubes = ai.scanCubes(15, false);
    int decided = 0;
    for (int i = 0; i < 200; ++i) {
      // Used as a marker: a deliberate choice of mob or player clears the flag, so a flag still
      // set means a random pick, which is not counted.
      ai.isFleeing = true;  // a plain random pick leaves it as it was
      CubeController* t = ai.selectTarget(cubes);
      if (ai.isFleeing) continue;
      ++decided;
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->teamID, c.expectMob ? -1 : 0);
    }
    // Seven in ten of 200 is 140; the bounds lie 30 either side, over four standard deviations, so
    // chance rarely fails the test.
    EXPECT_GT(decided, 110);  // about seven in ten
    EXPECT_LT(decided, 170);
  }
}

TEST(EnemyAi, FleesFromTheNearestOtherEnemyMasterEvenOutOfRange) {
  AiFixture fx;
  ActorBase& a = fx.team(10, {0, 0, 0}, 0, true);
  ActorBase& b = fx.team(11, {0, 0, 40}, 0, true);
  // One of b's cubes strays within a's scan while b's master stays 40 away.
  CubeController& stray = fx.mob({8, 0, 5});
  b.master->getComponent<CubeController>()->addFriend(stray);
  // Holds b's master at z 40, which keeps the expected flight direction purely along z.
  fx.ai(b).isActive = false;
  EnemyController& ai = fx.ai(a);
  fx.frame();
  ASSERT_EQ(ai.crntState, EnemyState::ToTarget);
  EXPECT_TRUE(ai.isFleeing);
  EXPECT_EQ(ai.currentTarget(), b.master->getComponent<CubeController>());
  Vec3 before = a.transform().position();
  fx.step(0.3);
  Vec3 d = a.transform().position() - before;
  // 0.3 s at 3 units a second is 0.9, leaving two frames of slack.
  EXPECT_LT(d.z, -0.8f);  // straight away from b's master
  EXPECT_NEAR(d.x, 0.0f, 1e-3f);
}

TEST(EnemyAi, ChasedMobJoiningTheTeamLeadsToASearch) {
  AiFixture fx;
  ActorBase& e = fx.team(10, {0, 0, 30}, 0, true);
  CubeController& mob = fx.mob({10, 0, 30});
  EnemyController& ai = fx.ai(e);
  fx.frame();
  ASSERT_EQ(ai.currentTarget(), &mob);
  // The target pointer still refers to a living cube, but one now on the enemy's own team, so the
  // next re-decision has to drop it.
  e.master->getComponent<CubeController>()->addFriend(mob);
  // 70 frames outlast one interval. The loop stops at the first change of state, and the check
  // accepts whichever state the search leads to.
  for (int i = 0; i < 70 && ai.crntState == EnemyState::ToTarget; ++i) fx.frame();
  EXPECT_NE(ai.crntState, EnemyState::ToTarget);
}

TEST(EnemyAi, TimerExactlyAtTheIntervalDoesNotReDecide) {
  AiFixture fx;
  ActorBase& e = fx.team(10, {0, 0, 30}, 0, true);
  fx.mob({10, 0, 30});
  EnemyController& ai = fx.ai(e);
  fx.frame();
  ASSERT_EQ(ai.crntState, EnemyState::ToTarget);
  // The comparison is strict: a timer equal to the interval still gives a moving frame, which
  // pushes it past, and only the frame after that re-decides.
  ai.approachTimer = ai.approachInterval;
  Vec3 before = e.transform().position();
  fx.frame();
  EXPECT_EQ(ai.crntState, EnemyState::ToTarget);
  EXPECT_GT(ai.approachTimer, ai.approachInterval);
  EXPECT_GT(e.transform().position().x, before.x);
  fx.frame();  // now past it: re-decided, no movement, timer back to 0
  EXPECT_EQ(ai.approachTimer, 0.0f);
}

TEST(EnemyAi, OnlyTheHorizontalPartOfTheDirectionMovesTheTeam) {
  AiFixture fx;
  ActorBase& e = fx.team(10, {0, 0, 30}, 0, true);
  // Starts about 41 away, out of search range, until the test moves it.
  CubeController& high = fx.mob({40, 0, 40});
  EnemyController& ai = fx.ai(e);
  ai.isActive = false;
  fx.frame();
  high.transform().setPosition({4, 3, 30});  // 3 above the root and 4 away
  fx.frame();
  ai.isActive = true;
  // Set by hand so that the next frame searches with the mob at its new place; that frame only
  // picks the target, and the one after it moves.
  ai.crntState = EnemyState::Search;
  fx.frame();
  ASSERT_EQ(ai.currentTarget(), &high);
  Vec3 before = e.transform().position();
  fx.frame();
  Vec3 d = e.transform().position() - before;
  // The offset (4, 3, 0) has length 5, so its unit direction is (0.8, 0.6, 0). Dropping y without
  // normalising again leaves 0.8 of the full speed.
  EXPECT_NEAR(d.x, 0.8f * 3.0f * testing_support::SceneFixture::kFrame, 1e-5f);
  EXPECT_FLOAT_EQ(d.y, 0.0f);
}

TEST(EnemyAi, SearchMobOnlyChoosesAmongMobsAloneWhateverTeamsAreNear) {
  struct Case {
    const char* name;
    Vec3 mobAt;  // none when x is NaN
    bool expectMob;
  };
  const float none = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {
           Case{"a mob among player and enemy cubes", {5, 0, 30}, true},
           Case{"the only mob between 15 and 20 away", {18, 0, 30}, true},
           Case{"no mob within 20", {none, 0, 0}, false},
       }) {
    SCOPED_TRACE(c.name);
    AiFixture fx;
    ActorBase& e = fx.team(10, {0, 0, 30}, 0, true);
    fx.team(0, {0, 0, 36});       // the player's team, nearer than any mob
    fx.team(11, {-6, 0, 30}, 3);  // another enemy, which a plain search would flee from
    // NaN never compares equal to itself, hence isnan rather than a comparison with none.
    CubeController* mob = std::isnan(c.mobAt.x) ? nullptr : &fx.mob(c.mobAt);
    EnemyController& ai = fx.ai(e);
    ai.crntState = EnemyState::SearchMobOnly;
    // Preset to true so that the later check proves the search clears it.
    ai.isFleeing = true;
    fx.frame();
    if (c.expectMob) {
      EXPECT_EQ(ai.crntState, EnemyState::ToTarget);
      EXPECT_EQ(ai.currentTarget(), mob);
      EXPECT_FALSE(ai.isFleeing);
    } else {
      EXPECT_EQ(ai.crntState, EnemyState::ToCenter);
    }
  }
}

TEST(EnemyAi, AReDecisionGivesUpAChasedTeamCubeAboutOneTimeInFiveAndAMobNever) {
  struct Case {
    const char* name;
    bool teamCube;
    // One in five of 1000 is 200; the 40 either side is about three standard deviations. A mob
    // must give exactly 0.
    int atLeast, atMost;  // switches to SearchMobOnly in 1000 re-decisions
  };
  for (const Case& c : {
           Case{"fleeing another enemy's master", true, 160, 240},
           Case{"chasing a mob", false, 0, 0},
       }) {
    SCOPED_TRACE(c.name);
    AiFixture fx;
    ActorBase& e = fx.team(10, {0, 0, 0}, 0, true);
    if (c.teamCube)
      fx.team(11, {0, 0, 12});
    else
      fx.mob({12, 0, 0});
    EnemyController& ai = fx.ai(e);
    fx.frame();
    ASSERT_EQ(ai.crntState, EnemyState::ToTarget);
    CubeController* target = ai.currentTarget();
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->teamID, c.teamCube ? 11 : -1);
    bool fleeing = ai.isFleeing;
    EXPECT_EQ(fleeing, c.teamCube);

    int switched = 0;
    for (int i = 0; i < 1000; ++i) {
      // The previous round may have left SearchMobOnly, which would make this frame search instead
      // of re-decide.
      ai.crntState = EnemyState::ToTarget;
      ai.approachTimer = 2;  // past the interval: this frame re-decides
      Vec3 before = e.transform().position();
      fx.frame();
      ASSERT_EQ(ai.approachTimer, 0.0f);
      // Because the enemy stays put, all 1000 rounds decide from the same position.
      ASSERT_EQ(e.transform().position(), before);  // no movement in a re-decision frame
      if (ai.crntState == EnemyState::SearchMobOnly) {
        ++switched;
        continue;
      }
      ASSERT_EQ(ai.crntState, EnemyState::ToTarget);
      ASSERT_EQ(ai.currentTarget(), target);  // the same target, fled or chased the same way
      ASSERT_EQ(ai.isFleeing, fleeing);
    }
    EXPECT_GE(switched, c.atLeast) << switched;
    EXPECT_LE(switched, c.atMost);
  }
}

// The look around reads the cubes from their colliders' tags: it finds what a lookup on every collider
// found, in the same order, for template cubes, cubes put together by hand in either order, a cube
// taken off its collider's object and a collider that never had one.
TEST(EnemyAi, ScanFindsTheCubesALookupOnEveryColliderFinds) {
  AiFixture fx;
  ActorBase& e = fx.team(10, {0, 0, 30}, 0, false);
  ActorBase& other = fx.team(11, {6, 0, 36}, 1, false);
  CubeController& recruit = fx.mob({-4, 0, 33});
  // Now a member of team 11, so the plain scan should return it and the mobs-only scan should not.
  other.master->getComponent<CubeController>()->addFriend(recruit);
  std::vector<CubeController*> mobs;
  for (int i = 0; i < 12; ++i)
    mobs.push_back(&fx.mob({-9.0f + 1.5f * float(i), 0, 24.0f + float(i % 3) * 3.0f}));
  // Builds a mob without the template, adding cube and collider in either order, since the tag has
  // to be set whichever comes first.
  auto handMade = [&](const char* name, Vec3 at, bool cubeFirst) -> CubeController& {
    engine::GameObject& o = fx.engine.createObject(name, fx.am().MobParent.get());
    o.setLayer(engine::Layers::kMob);
    o.transform().setPosition(at);
    auto addCollider = [&] {
      o.addComponent<engine::BoxCollider>(
          engine::BoxCollider::Settings{.size = Vec3(0.5f), .isTrigger = true});
    };
    if (!cubeFirst) addCollider();
    auto& cube = o.addComponent<CubeController>();
    if (cubeFirst) addCollider();
    cube.teamID = -1;
    return cube;
  };
  CubeController& colliderFirst = handMade("colliderFirst", {3, 0, 27}, false);
  CubeController& cubeFirst = handMade("cubeFirst", {-3, 0, 27}, true);
  EXPECT_EQ(colliderFirst.getComponent<engine::BoxCollider>()->queryTag(), &colliderFirst);
  EXPECT_EQ(mobs[0]->getComponent<engine::BoxCollider>()->queryTag(), mobs[0]);
  // About 1.4 from the scan centre, so every radius meets a collider that has no cube and must
  // skip it.
  engine::GameObject& bare = fx.engine.createObject("bare");
  bare.transform().setPosition({1, 0, 31});
  bare.addComponent<engine::BoxCollider>(
      engine::BoxCollider::Settings{.size = Vec3(0.5f), .isTrigger = true});
  // Its collider stays with the object; the tag must not.
  auto* stripped = mobs[5]->getComponent<engine::BoxCollider>();
  // Destroys only the cube component, so mobs[5] dangles from here on. It sat 1.5 from the centre,
  // inside every radius, where a stale tag would hand the scan a dead pointer.
  fx.engine.destroyImmediate(*mobs[5]);
  EXPECT_EQ(stripped->queryTag(), nullptr);
  fx.frame();

  EnemyController& ai = fx.ai(e);
  auto& physics = fx.engine.system<engine::Physics>();
  for (float radius : {4.0f, 15.0f, 20.0f})
    for (bool mobOnly : {false, true}) {
      SCOPED_TRACE(testing::Message() << "radius " << radius << (mobOnly ? " mobs only" : ""));
      std::vector<CubeController*> expected;
      // The reference result: a component lookup on each overlapping collider, then the team
      // filter. Comparing the vectors also compares their order.
      for (engine::Collider* c : physics.overlapSphere(e.transform().position(), radius))
        if (auto* cube = c->gameObject().getComponent<CubeController>();
            cube && (mobOnly ? cube->teamID == -1 : cube->teamID != ai.team()))
          expected.push_back(cube);
      EXPECT_EQ(ai.scanCubes(radius, mobOnly), expected);
      if (radius == 15.0f) {
        EXPECT_NE(std::find(expected.begin(), expected.end(), &cubeFirst), expected.end());
        EXPECT_NE(std::find(expected.begin(), expected.end(), &colliderFirst), expected.end());
        // Guards against two empty or nearly empty lists agreeing; eleven of the row of mobs and
        // both handmade cubes lie within 15.
        EXPECT_GT(expected.size(), 10u);
      }
    }
}
