/*
 * Drives whole matches through ActorManager, from the title to a win or a loss and back, and
 * checks what each step leaves in the scene, the panels, the saved preferences and the service
 * counters. A death is played by destroying a master and then reporting it with masterDied;
 * endGame and restart close the match and clear the arena. Destruction takes effect only at the
 * end of a frame and the check for remaining enemies comes a frame later, so many expectations
 * depend on exactly how many frames have run.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Device.h"
#include "engine/ui/Text.h"
#include "game/GameFixture.h"
#include "game/actors/ActorBase.h"
#include "game/actors/JoystickPlayerController.h"
#include "game/match/ScorePnlCtrl.h"
#include "game/panels/ClearPnlCtrl.h"
#include "game/panels/GameoverPnlCtrl.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/progress/SkinManager.h"
#include "game/prototype/GameManager.h"
#include "game/services/AdManager.h"
#include "game/services/FirebaseManager.h"

using namespace game;
using testing_support::GameFixture;

namespace {

// A quiet match: few mobs, no contact outcomes unless a test wants them.
struct MatchFixture : GameFixture {
  // The counts must be set before startGame, which builds the match from them. GameEndFlag is
  // raised so that contacts between cubes do not decide anything by themselves. No frame has run
  // yet when the constructor returns.
  explicit MatchFixture(int enemies = 2, int mobs = 0) {
    am().enemyNum = enemies;
    am().mobCount = mobs;
    GameManager::instance->GameEndFlag = true;
    am().startGame();
  }
  // Destroys the master object only. A test that wants the match to react reports the death itself
  // through masterDied.
  void killMaster(ActorBase& actor) { engine.destroy(*actor.master); }
  const std::vector<std::int64_t>& vibrations() { return engine.system<engine::Device>().vibrations(); }
  int playCount() { return engine.prefs().getInt("PLAY_COUNT", 0); }
  std::vector<int> ranks() { return FirebaseManager::Instance->reportedRanks(); }
  int adCount() { return AdManager::instance->finishedMatches(); }
};

}  // namespace

TEST(MatchFlow, CountdownShowsTwoMinutesThenCountsDownAndStopsAtZero) {
  MatchFixture fx(1);
  // Steps of 0.5 are exact in binary, so crntTime adds up without rounding error. The first frame
  // already counts: 119.5 s remain and are shown as 02:00.
  fx.engine.frame(0.5f);
  EXPECT_EQ(fx.am().timerText->text(), "02:00");
  for (int i = 0; i < 118; ++i) fx.engine.frame(0.5f);  // crntTime 59.5
  EXPECT_FLOAT_EQ(fx.am().crntTime, 59.5f);
  // 59.5 s played leave 60.5, and the half second is shown as a whole one: 61 s, or 01:01.
  EXPECT_EQ(fx.am().timerText->text(), "01:01");
  // 1 + 118 + 121 = 240 frames of half a second land exactly on 120 s.
  for (int i = 0; i < 121; ++i) fx.engine.frame(0.5f);  // 120
  EXPECT_EQ(fx.am().timerText->text(), "00:00");
  // Ten seconds past the end, the text must stay at zero and not turn negative.
  for (int i = 0; i < 20; ++i) fx.engine.frame(0.5f);
  EXPECT_EQ(fx.am().timerText->text(), "00:00");
  EXPECT_TRUE(fx.am().inGame);  // the clock ends nothing
}

TEST(MatchFlow, StartGameHidesTheTitleThenBuildsTheMatchAroundThePlayer) {
  GameFixture fx;
  ActorManager& am = fx.am();
  ASSERT_TRUE(am.titlePnl->gameObject().activeSelf());
  ASSERT_GT(am.TitleActor->transform().childCount(), 1);  // demo actor and title mobs
  am.enemyNum = 3;
  am.mobCount = 0;
  am.startGame();

  EXPECT_FALSE(am.titlePnl->gameObject().activeSelf());
  EXPECT_FALSE(am.TitleActor->activeSelf());
  EXPECT_TRUE(am.inGame);
  EXPECT_TRUE(am.headerPnl->activeSelf());
  EXPECT_TRUE(am.scoreBoard->activeSelf());
  ASSERT_TRUE(am.playerActor);
  // The player and three enemies, with the player at index 0. The loop below expects one visible
  // score panel for each of the four and the rest hidden.
  ASSERT_EQ(am.allActor.size(), 4u);
  EXPECT_EQ(am.allActor[0], am.playerActor);
  EXPECT_EQ(am.enemyActor.size(), 3u);
  for (std::size_t i = 0; i < am.scorePanels.size(); ++i)
    EXPECT_EQ(am.scorePanels[i]->gameObject().activeSelf(), i < 4) << i;

  // With no floor mobs, every mob is from the ring around the player: 2 to 10 units away.
  auto& mobs = *am.MobParent;
  ASSERT_GT(mobs.childCount(), 0);
  // An upper bound, not an exact count: the ring may hold fewer than 30 mobs.
  EXPECT_LE(mobs.childCount(), 30);
  engine::Vec3 player = am.playerActor->transform().position();
  for (int i = 0; i < mobs.childCount(); ++i) {
    engine::Vec3 d = mobs.getChild(i).position() - player;
    float r = std::sqrt(d.x * d.x + d.z * d.z);
    EXPECT_GE(r, 2.0f - 1e-4f);
    EXPECT_LE(r, 10.0f + 1e-4f);
  }
  // The title's children are destroyed with a delay, so they are gone only once a frame has ended.
  fx.frame();
  EXPECT_EQ(am.TitleActor->transform().childCount(), 0);
}

TEST(MatchFlow, PlayersMasterDestroyedLosesAtOnceAndClearsPopups) {
  MatchFixture fx(3);
  ActorManager& am = fx.am();
  am.createPopup();
  ASSERT_EQ(am.PopupParent->childCount(), 1);
  // This enemy dies unreported, and the frame after it completes the removal, so the rank below
  // counts only the two enemies still alive.
  fx.killMaster(*am.enemyActor[1]);
  fx.frame();
  fx.killMaster(*am.playerActor);
  // The first argument is the team that died, the second its killer. The loss takes effect inside
  // this call, with no frame in between, unlike a win by elimination.
  am.masterDied(0, 10);

  EXPECT_TRUE(am.gameoverPnl->gameObject().activeSelf());
  EXPECT_FALSE(am.clearPnl->gameObject().activeSelf());
  EXPECT_FALSE(am.inGame);
  EXPECT_FALSE(am.jpc->isActive);
  EXPECT_EQ(fx.playCount(), 1);
  ASSERT_EQ(fx.ranks().size(), 1u);
  EXPECT_EQ(fx.ranks()[0], 3);  // 1 + two enemies still alive
  for (auto& wall : am.boxWalls) EXPECT_FALSE(wall->gameObject().activeSelf());
  // The popup was only marked for destruction when the match ended; this frame removes it.
  fx.frame();
  EXPECT_EQ(am.PopupParent->childCount(), 0);
}

TEST(MatchFlow, EnemyMasterKilledByThePlayerCountsTheKill) {
  MatchFixture fx(2);
  ActorManager& am = fx.am();
  fx.killMaster(*am.enemyActor[0]);
  // Team 0 is the player and the enemies are numbered from 10 in the order of enemyActor, so this
  // is the first enemy killed by the player.
  am.masterDied(10, 0);
  EXPECT_EQ(am.killCount, 1);
  EXPECT_TRUE(am.killCountPanel->activeSelf());
  EXPECT_EQ(am.killCountText->text(), "<size=40>x </size>1");
  ASSERT_EQ(am.PopupParent->childCount(), 1);
  auto* label = am.PopupParent->getChild(0).gameObject().getComponentInChildren<engine::Text>(true);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Kill +1");
  ASSERT_FALSE(fx.vibrations().empty());
  EXPECT_EQ(fx.vibrations().back(), 250);

  // The popup rises to 260 in half a second and is gone after one and a half.
  engine::Ref<engine::GameObject> popup(am.PopupParent->getChild(0).gameObject());
  // 0.6 s is past the half-second rise, so the height has settled. One more second makes 1.6 s,
  // past the popup's life of 1.5, and the Ref turns false once its object is destroyed.
  fx.step(0.6);
  EXPECT_NEAR(popup->transform().localPosition().y, 260.0f, 0.01f);
  fx.step(1.0);
  EXPECT_FALSE(popup);
  // One enemy is left: the match goes on.
  EXPECT_TRUE(am.inGame);
}

TEST(MatchFlow, EnemyMasterKilledByAnotherEnemyStillRunsTheEliminationCheck) {
  MatchFixture fx(1);
  ActorManager& am = fx.am();
  // Runs the death inside a frame, as in play, so the master still exists until that frame ends
  // and the check falls in the next one.
  fx.duringNextFrame([&] {
    fx.killMaster(*am.enemyActor[0]);
    am.masterDied(10, 11);
  });
  // A killer other than team 0 brings no count, popup or vibration, yet the elimination check is
  // still due.
  EXPECT_EQ(am.killCount, 0);
  EXPECT_EQ(am.PopupParent->childCount(), 0);
  EXPECT_TRUE(fx.vibrations().empty());
  EXPECT_FALSE(am.clearPnl->gameObject().activeSelf());
  fx.frame();  // the master is gone now; the check finds no enemy left
  EXPECT_TRUE(am.clearPnl->gameObject().activeSelf());
  ASSERT_FALSE(fx.vibrations().empty());
  EXPECT_EQ(fx.vibrations().back(), 1000);
  EXPECT_EQ(am.FxCamParent->childCount(), 1);  // confetti
  ASSERT_EQ(fx.ranks().size(), 1u);
  EXPECT_EQ(fx.ranks()[0], 1);
}

TEST(MatchFlow, EliminationCheckWaitsForTheDeferredDestruction) {
  MatchFixture fx(2);
  ActorManager& am = fx.am();
  // Both enemy masters die in one frame; neither check may run before both are removed.
  bool aliveInItsFrame = false;
  fx.duringNextFrame([&] {
    fx.killMaster(*am.enemyActor[0]);
    fx.killMaster(*am.enemyActor[1]);
    am.masterDied(10, 0);
    am.masterDied(11, 0);
    // Has to be read inside the frame: by the time duringNextFrame returns, the master has been
    // removed.
    aliveInItsFrame = am.enemyActor[0]->IsAlive();  // still there until the end of this frame
  });
  EXPECT_TRUE(aliveInItsFrame);
  EXPECT_FALSE(am.enemyActor[0]->IsAlive());
  EXPECT_FALSE(am.clearPnl->gameObject().activeSelf());
  fx.frame();
  EXPECT_TRUE(am.clearPnl->gameObject().activeSelf());
  EXPECT_EQ(am.killCount, 2);
  // Two checks ran, the match ended once.
  EXPECT_EQ(fx.playCount(), 1);
  EXPECT_EQ(fx.adCount(), 1);
}

TEST(MatchFlow, EndGameCountsEachMatchOnceSavesItAndReportsTheFirstThreeRanks) {
  GameFixture fx;
  ActorManager& am = fx.am();
  GameManager::instance->GameEndFlag = true;
  am.enemyNum = 1;
  am.mobCount = 0;
  for (int match = 1; match <= 4; ++match) {
    am.startGame();
    fx.frame();
    // Odd matches are lost and even ones won. A loss with the one enemy alive ranks 1 + 1 = 2 and
    // a win ranks 1, which gives 2, 1, 2; the fourth match is counted but its rank is not
    // reported.
    am.endGame(match % 2 == 0);
    EXPECT_EQ(fx.engine.prefs().getInt("PLAY_COUNT"), match);
    // Saved at once: another reader of the file sees it.
    EXPECT_EQ(engine::Prefs(fx.engine.prefs().file()).getInt("PLAY_COUNT"), match);
    am.restart();
    fx.frame();
  }
  EXPECT_EQ(FirebaseManager::Instance->reportedRanks(), (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(AdManager::instance->finishedMatches(), 4);
}

TEST(MatchFlow, LastEnemyDyingAfterTheLossDoesNotEndTheMatchAgain) {
  MatchFixture fx(1);
  ActorManager& am = fx.am();
  // Must exist before the deaths, since it can only hold messages logged during its lifetime.
  engine::LogCapture log;
  fx.duringNextFrame([&] {
    fx.killMaster(*am.playerActor);
    am.masterDied(0, 10);
  });
  // The match is already lost here. The check in the frame after this finds no enemy left and
  // tries to end it as a win, which must leave the counters, the rank and the panels as they were.
  fx.duringNextFrame([&] {
    fx.killMaster(*am.enemyActor[0]);
    am.masterDied(10, 12);
  });
  fx.frame();
  EXPECT_EQ(fx.playCount(), 1);
  EXPECT_EQ(fx.ranks(), (std::vector<int>{2}));
  EXPECT_EQ(fx.adCount(), 1);
  EXPECT_TRUE(am.gameoverPnl->gameObject().activeSelf());
  EXPECT_FALSE(am.clearPnl->gameObject().activeSelf());
  EXPECT_TRUE(log.contains("ignored"));
  // The next match ends normally.
  am.restart();
  fx.frame();
  am.startGame();
  am.endGame(true);
  EXPECT_EQ(fx.playCount(), 2);
}

TEST(MatchFlow, RestartClearsTheArenaAndReturnsToTheTitle) {
  MatchFixture fx(2, 30);
  ActorManager& am = fx.am();
  // These three calls put something under the popup, effect and camera effect parents, so finding
  // them empty later proves that restart cleared them.
  am.createPopup();
  am.createMobFx({0, 0, 0}, 0);
  am.createConfettiFx({0, 0, 0});
  am.killCount = 2;
  fx.frame();
  am.endGame(true);
  am.restart();
  // Lets the deferred destruction finish; before it, the parents could still hold their children.
  fx.frame();
  for (auto* parent : {am.ActorParent.get(), am.MobParent.get(), am.FxParent.get(), am.FxCamParent.get(),
                       am.PopupParent.get()})
    EXPECT_EQ(parent->childCount(), 0) << parent->gameObject().name();
  EXPECT_FALSE(am.playerActor);
  EXPECT_TRUE(am.enemyActor.empty());
  EXPECT_TRUE(am.allActor.empty());
  EXPECT_EQ(am.killCount, 0);
  EXPECT_EQ(am.killCountText->text(), "<size=40>x </size>0");
  EXPECT_FALSE(am.killCountPanel->activeSelf());
  EXPECT_FALSE(am.headerPnl->activeSelf());
  EXPECT_TRUE(am.titlePnl->gameObject().activeSelf());
  EXPECT_TRUE(am.TitleActor->activeSelf());
  EXPECT_GT(am.TitleActor->transform().childCount(), 1);
  for (auto& wall : am.boxWalls) EXPECT_TRUE(wall->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(am.getWallSize(), 50.0f);
}

TEST(MatchFlow, ShowTitleRebuildsOnlyWhenForcedOrHidden) {
  GameFixture fx;
  ActorManager& am = fx.am();
  int before = am.TitleActor->transform().childCount();
  // The title is already showing, so an unforced call must add nothing.
  am.showTitle(false);
  EXPECT_EQ(am.TitleActor->transform().childCount(), before);
  am.showTitle(true);
  // Read before any frame runs, so the children built by the forced call are counted on top of
  // those already there.
  EXPECT_GT(am.TitleActor->transform().childCount(), before);
}

TEST(MatchFlow, EnemyCreationModeStartsNoMatch) {
  GameFixture fx;
  ActorManager& am = fx.am();
  am.EnemyCreateMode = true;
  engine::LogCapture log;
  am.startGame();
  EXPECT_TRUE(log.contains("敵作成モードが有効です！！"));
  EXPECT_FALSE(am.inGame);
  EXPECT_TRUE(am.headerPnl->activeSelf());
  ASSERT_EQ(am.ActorParent->childCount(), 1);
  EXPECT_EQ(am.ActorParent->getChild(0).gameObject().name(), "actor_enemy_type");
  EXPECT_TRUE(am.jpc);
  // Placing a mob can fail, so only a lower bound is checked.
  EXPECT_GT(am.MobParent->childCount(), 1000);  // up to 2000 attempts on the full field
}

TEST(MatchFlow, TheResultPanelBanksTheMatchsCoinsAsItOpens) {
  struct Case {
    const char* name;
    bool win;
  };
  for (const Case& c : {Case{"win", true}, Case{"loss", false}}) {
    SCOPED_TRACE(c.name);
    MatchFixture fx(1);
    ActorManager& am = fx.am();
    SkinManager::Instance->addCoin(100);  // the balance before this match
    am.crntEarnedCoinNum = 12;            // earned in this match
    fx.frame();
    am.endGame(c.win);

    // A win shows its coins on the clear panel and a loss on the game over panel; the banking must
    // be the same for both: 100 + 12 = 112.
    engine::Text* earned = c.win ? am.clearPnl->earnedCoinText.get() : am.gameoverPnl->earnedCoinText.get();
    EXPECT_EQ(earned->text(), "+12");
    EXPECT_EQ(SkinManager::Instance->coinNum, 112);
    EXPECT_EQ(fx.engine.prefs().getInt("COIN_NUM", 0), 112);  // saved at once
    // Resetting the match's coins after banking is what makes a repeated addEarnedCoin return 0
    // and leave the balance alone.
    EXPECT_EQ(am.crntEarnedCoinNum, 0);
    // Banked once: a second call has nothing left to add.
    EXPECT_EQ(am.addEarnedCoin(), 0);
    EXPECT_EQ(SkinManager::Instance->coinNum, 112);
  }
}
