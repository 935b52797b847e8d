#include <gtest/gtest.h>

#include <set>

#include "engine/physics/BoxCollider.h"
#include "engine/platform/Screen.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "game/ContactFixture.h"
#include "game/actors/EnemyController.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/panels/TargetCursorCtrl.h"
#include "game/prototype/GameManager.h"

using namespace game;
using engine::Vec3;
using testing_support::ContactFixture;
using testing_support::GameFixture;

namespace {

// Height is left out, so points at different heights compare by their place on the ground: (3,
// 1.5, 4) is 5 from the origin.
float ringDistance(Vec3 p, Vec3 centre) {
  Vec3 d = p - centre;
  return std::sqrt(d.x * d.x + d.z * d.z);
}

// Which enemy shape a team was built from: its member layout around the master.
std::vector<std::pair<int, int>> layout(ActorBase& a) {
  std::vector<std::pair<int, int>> cells;
  Vec3 m = a.master->transform().position();
  for (auto* o : GetAllChildren::GetAll(*a.master)) {
    // Offsets are counted in half units from the master, so 1.5 becomes 3 and -2 becomes -4.
    // Rounding keeps float noise from making two equal layouts differ.
    Vec3 d = (o->transform().position() - m) / 0.5f;
    cells.emplace_back(static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.z)));
  }
  // Sorting makes the result independent of the order of the children, so equal shapes give equal
  // lists.
  std::sort(cells.begin(), cells.end());
  return cells;
}

}  // namespace

TEST(Spawning, EnemyNumAboveSixIsCappedAndEveryEnemyDiffers) {
  GameFixture fx(5);
  ActorManager& am = fx.am();
  GameManager::instance->GameEndFlag = true;
  am.enemyNum = 9;
  am.mobCount = 0;
  am.startGame();
  EXPECT_EQ(am.enemyNum, 6);
  ASSERT_EQ(am.enemyActor.size(), 6u);
  ASSERT_EQ(am.enemyController.size(), 6u);
  std::set<std::vector<std::pair<int, int>>> shapes;
  std::set<std::pair<int, int>> starts;
  for (std::size_t i = 0; i < 6; ++i) {
    ActorBase& e = *am.enemyActor[i];
    EXPECT_EQ(e.teamID, 10 + static_cast<int>(i));
    EXPECT_EQ(e.actorName, "Enemy" + std::to_string(i));
    EXPECT_EQ(e.gameObject().name(), "Enemy");
    // The two lists run in parallel: index i must name the same enemy object in both.
    EXPECT_EQ(am.enemyController[i]->gameObject().getComponent<ActorBase>(), &e);
    shapes.insert(layout(e));
    Vec3 p = e.transform().position();
    // Positions are cut to whole units, so six distinct entries mean the starts differ by more
    // than a tiny offset.
    starts.emplace(static_cast<int>(p.x), static_cast<int>(p.z));
  }
  EXPECT_EQ(shapes.size(), 6u);
  EXPECT_EQ(starts.size(), 6u);
  // The cursors point at the masters, in enemy order.
  const auto& targets = am.targetCursor->targets();
  ASSERT_EQ(targets.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(targets[i].get(), &am.enemyActor[i]->master->transform());
  EXPECT_EQ(am.playerActor->actorName, "Player");
  EXPECT_EQ(am.playerActor->gameObject().name(), "Player");
}

TEST(Spawning, ShufflesDifferBetweenSeedsButRepeatForOne) {
  auto firstShape = [](std::uint64_t seed) {
    GameFixture fx(seed);
    fx.am().enemyNum = 1;
    fx.am().mobCount = 0;
    fx.am().startGame();
    Vec3 p = fx.am().enemyActor[0]->transform().position();
    return std::make_pair(layout(*fx.am().enemyActor[0]), std::make_pair(p.x, p.z));
  };
  // The same seed must repeat both the member layout and the exact float position.
  EXPECT_EQ(firstShape(3), firstShape(3));
  std::set<std::pair<std::vector<std::pair<int, int>>, std::pair<float, float>>> seen;
  for (std::uint64_t s = 1; s <= 8; ++s) seen.insert(firstShape(s));
  // Two seeds may happen to give the same start, so only three different results out of eight are
  // asked for.
  EXPECT_GT(seen.size(), 2u);
}

TEST(Spawning, PlacementsAtAnOccupiedSpotAreRefused) {
  ContactFixture fx;
  ActorManager& am = fx.am();
  am.boxWalls[0]->setLocalPosition({0, 0, 0.0001f});  // an arena of almost no size: every draw is the centre
  EXPECT_TRUE(am.createMob());
  // The second draw gives the same spot, where the first mob now stands, so nothing is created.
  EXPECT_FALSE(am.createMob());
  EXPECT_FALSE(am.createMobFromSky());  // the sweep down from the spot meets the floor mob
  EXPECT_EQ(am.MobParent->childCount(), 1);
  EXPECT_EQ(am.MobParent->getChild(0).gameObject().name(), "Mob");
  EXPECT_EQ(am.MobParent->getChild(0).gameObject().getComponent<CubeController>()->teamID, -1);

  // Only cubes count: with the spot clear again, a sky mob goes in and drops.
  fx.engine.destroyImmediate(am.MobParent->getChild(0).gameObject());
  ASSERT_TRUE(am.createMobFromSky());
  auto& sky = am.MobParent->getChild(0).gameObject();
  EXPECT_EQ(sky.name(), "Mob_sky");
  EXPECT_FALSE(sky.getComponent<engine::BoxCollider>()->isTrigger());
}

// A floor mob is copied with the world's turn and then set at its spot in MobParent's space, wherever
// MobParent stands; where it stands as the world does, the copy goes straight into its space.
TEST(Spawning, FloorMobsKeepTheWorldsTurnWhereverMobParentStands) {
  struct Case {
    const char* name;
    Vec3 position;
    Vec3 eulerDegrees;
  };
  const Case cases[] = {
      {"at the origin", Vec3(0.0f), Vec3(0.0f)},
      {"moved", Vec3(3, 0, -2), Vec3(0.0f)},
      {"moved and turned", Vec3(3, 0, -2), Vec3(0, 30, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactFixture fx;
    ActorManager& am = fx.am();
    am.MobParent->setLocalPosition(c.position);
    am.MobParent->setLocalRotation(engine::eulerDegrees(c.eulerDegrees));
    int made = 0;
    for (int i = 0; i < 20; ++i) made += am.createMob() ? 1 : 0;
    ASSERT_GT(made, 0);
    ASSERT_EQ(am.MobParent->childCount(), made);
    for (int i = 0; i < made; ++i) {
      engine::Transform& mob = am.MobParent->getChild(i);
      engine::Quat turn = mob.rotation();
      EXPECT_NEAR(std::fabs(glm::dot(turn, engine::kIdentityRotation)), 1.0f, 1e-5f);
      EXPECT_EQ(mob.localPosition().y, 0.0f);
      Vec3 world = Vec3(am.MobParent->localToWorld() * engine::Vec4(mob.localPosition(), 1.0f));
      EXPECT_NEAR(glm::length(mob.position() - world), 0.0f, 1e-4f);
      EXPECT_EQ(mob.gameObject().name(), "Mob");
      EXPECT_EQ(mob.gameObject().getComponent<CubeController>()->teamID, -1);
      // In the mobs' group, which every team meets.
      EXPECT_EQ(mob.gameObject().getComponent<engine::BoxCollider>()->collisionGroup(), 0);
    }
  }
}

TEST(Spawning, MobsOnlyInsideTheCurrentArena) {
  ContactFixture fx;
  ActorManager& am = fx.am();
  am.boxWalls[0]->setLocalPosition({0, 0, 15});
  int made = 0;
  for (int i = 0; i < 200; ++i) made += am.createMob() ? 1 : 0;
  for (int i = 0; i < 100; ++i) made += am.createMobFromSky() ? 1 : 0;
  // Of 300 attempts up to 49 may fail, since a random spot can already be taken by an earlier mob.
  EXPECT_GT(made, 250);
  for (int i = 0; i < am.MobParent->childCount(); ++i) {
    Vec3 p = am.MobParent->getChild(i).position();
    // The arena is a square, so each axis is held to 15 on its own; a mob in a corner may be
    // farther than 15 from the centre.
    EXPECT_LE(std::fabs(p.x), 15.0f);
    EXPECT_LE(std::fabs(p.z), 15.0f);
  }
}

TEST(Spawning, TitleAndMatchRings) {
  GameFixture fx;
  ActorManager& am = fx.am();
  int titleMobs = 0;
  for (int i = 0; i < am.TitleActor->transform().childCount(); ++i) {
    auto& o = am.TitleActor->transform().getChild(i);
    // The title actor has other children too, and only the mobs belong to the ring.
    if (o.gameObject().name() != "Mob") continue;
    ++titleMobs;
    float r = ringDistance(o.position(), Vec3(0.0f));
    EXPECT_GE(r, 2.0f - 1e-4f);
    EXPECT_LE(r, 26.0f + 1e-4f);
  }
  EXPECT_GT(titleMobs, 50);
  EXPECT_LE(titleMobs, 70);

  // debugInsideUnitCircle: radius uniform between the bounds, height as given.
  for (int i = 0; i < 500; ++i) {
    Vec3 v = am.debugInsideUnitCircle(2, 10, 1.5f);
    EXPECT_FLOAT_EQ(v.y, 1.5f);
    float r = ringDistance(v, Vec3(0.0f));
    EXPECT_GE(r, 2.0f - 1e-4f);
    EXPECT_LE(r, 10.0f + 1e-4f);
    Vec3 d = am.insideUnitCircle(3, 0);
    EXPECT_LE(ringDistance(d, Vec3(0.0f)), 3.0f + 1e-4f);
  }
}

TEST(Spawning, MatchStartAttemptsMobCountMobsAtOnce) {
  GameFixture fx;
  ActorManager& am = fx.am();
  am.mobCount = 240;
  am.startGame();
  int mobs = am.MobParent->childCount();
  // The lower bound allows for refused spots among the 240 attempts; the upper one leaves room for
  // mobs that come from elsewhere, such as a score update's sky mob.
  EXPECT_GT(mobs, 230);
  EXPECT_LE(mobs, 270);
}

TEST(Spawning, BurstTakesTheDestroyedTeamsMaterialAndGoesAfterTwoSeconds) {
  ContactFixture fx;
  ActorManager& am = fx.am();
  am.createMobFx({3, 0, 3}, 12);
  ASSERT_EQ(am.FxParent->childCount(), 1);
  auto& burst = am.FxParent->getChild(0).gameObject();
  // Team 12 is the third enemy, so its material is at index 12 - 10 = 2.
  EXPECT_EQ(burst.getComponent<engine::ParticleSystemRenderer>()->material(), am.e_Team_mat[2]);
  EXPECT_NEAR(burst.transform().position().x, 3.0f, 1e-5f);
  // The checks at 1.9 s and 2.1 s enclose the two-second lifetime without depending on the exact
  // frame of removal.
  fx.step(1.9);
  EXPECT_EQ(am.FxParent->childCount(), 1);
  fx.step(0.2);
  EXPECT_EQ(am.FxParent->childCount(), 0);
}

TEST(Spawning, SkyMobsEveryHalfSecondOfAMatchAndNoneOnTheTitleOrAfterTheEnd) {
  GameFixture fx;
  ActorManager& am = fx.am();
  GameManager::instance->GameEndFlag = true;  // no contacts, so no score update drops a mob of its own
  am.enemyNum = 1;
  am.mobCount = 0;
  auto skyMobs = [&] {
    int n = 0;
    for (int i = 0; i < am.MobParent->childCount(); ++i)
      n += am.MobParent->getChild(i).gameObject().name() == "Mob_sky";
    return n;
  };
  // The frames (counted from the call) in which a sky mob appeared.
  auto watch = [&](int frames) {
    std::vector<int> at;
    for (int f = 1; f <= frames; ++f) {
      int before = skyMobs();
      fx.frame();
      // A frame in which two mobs appear is listed twice, so a doubled spawn would fail the
      // comparison. Only a rise in the count is recorded.
      for (int k = before; k < skyMobs(); ++k) at.push_back(f);
    }
    return at;
  };

  EXPECT_EQ(watch(120), std::vector<int>{});  // two seconds of title
  EXPECT_EQ(am.MobParent->childCount(), 0);
  am.startGame();
  // The timer has run since the controller's first frame; 120 title frames are four of its ticks.
  EXPECT_EQ(watch(180), (std::vector<int>{30, 60, 90, 120, 150, 180}));
  am.endGame(false);
  EXPECT_EQ(watch(120), std::vector<int>{});
  am.restart();
  EXPECT_EQ(watch(120), std::vector<int>{});
  // The match left mobs behind, so the empty parent also shows that restart cleared them.
  EXPECT_EQ(am.MobParent->childCount(), 0);
}

TEST(Spawning, TallScreensRaiseThePlayersCameraBeforeItsStartHeightIsTaken) {
  struct Case {
    const char* name;
    int width, height;
    float startY;  // the rig's local height and vcamInitY after createPlayer
    float with30;  // the rig's height once the camera has risen for 30 members
  };
  for (const Case& c : {
           // Thirty members raise the rig by 2.01 on both screens: 13 to 15.01 and 19.5 to 21.51.
           // Were vcamInitY taken before the raise for the tall screen, setCam would work from the
           // lower height and pull the camera down.
           Case{"16:9 phone", 1080, 1920, 13.0f, 15.01f},
           Case{"19.5:9 phone", 1080, 2340, 19.5f, 21.51f},
       }) {
    SCOPED_TRACE(c.name);
    GameFixture fx(c.width, c.height);
    ActorManager& am = fx.am();
    GameManager::instance->GameEndFlag = true;
    am.enemyNum = 1;
    am.mobCount = 0;
    am.startGame();
    engine::Transform& rig = *am.jpc->vcamPlayer;
    EXPECT_FLOAT_EQ(rig.localPosition().y, c.startY);
    EXPECT_FLOAT_EQ(am.vcamInitY, c.startY);
    am.setCam(30);
    fx.step(0.6);
    EXPECT_NEAR(rig.localPosition().y, c.with30, 1e-4f);
  }
}
