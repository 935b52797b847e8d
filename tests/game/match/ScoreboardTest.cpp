/*
 * Checks the score board: the rows shown, the size of its backing, the ranking, the colours and
 * the sky mobs that a redraw can drop. Tests build teams of known size through the contact fixture
 * and call updateScore themselves. That call reorders allActor by team size and writes the rows in
 * the same order, so the tests compare row texts with the positions in that list.
 */
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ContactFixture.h"
#include "game/match/ScorePnlCtrl.h"

using namespace game;
using testing_support::ContactFixture;

namespace {

struct BoardFixture : ContactFixture {
  ScorePnlCtrl& row(int i) { return *am().scorePanels[static_cast<std::size_t>(i)]; }
  std::string text(int i) { return row(i).scoreText->text(); }
  // Recruits n new mobs through the master's addFriend, so the team's size changes as the game
  // would count it. They are created along z = 45, away from the teams the tests place near z = 0.
  void grow(ActorBase& a, int n) {
    for (int i = 0; i < n; ++i) {
      CubeController& m = mob({-45.0f + static_cast<float>(am().MobParent->childCount()), 0, 45});
      a.master->getComponent<CubeController>()->addFriend(m);
    }
  }
};

}  // namespace

TEST(Scoreboard, InitShowsOneRowPerTeam) {
  BoardFixture fx;
  fx.am().enemyNum = 3;
  fx.am().initScoreBoard();
  // Three enemies and the player fill rows 0 to 3; the other three of the seven stay hidden.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(fx.row(i).gameObject().activeSelf(), i < 4) << i;
}

TEST(Scoreboard, BackingFitsTheRowsShown) {
  struct Case {
    int enemies;
    float height;  // 58 a row and 16 of padding
  };
  // One enemy makes two rows, 2 * 58 + 16 = 132; six make seven rows, 7 * 58 + 16 = 422.
  for (Case c : {Case{1, 132}, Case{3, 248}, Case{6, 422}}) {
    SCOPED_TRACE(c.enemies);
    BoardFixture fx;
    fx.am().enemyNum = c.enemies;
    fx.am().initScoreBoard();
    // As a match start shows the HUD.
    for (engine::Transform* t = &fx.am().scoreBoard->transform(); t; t = t->parent())
      t->gameObject().setActive(true);
    fx.frame();
    auto* rect = fx.am().scoreBoard->getComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(rect->size().y, c.height);
    EXPECT_FLOAT_EQ(rect->size().x, 330);
  }
}

TEST(Scoreboard, RanksBySizeKeepingEqualTeamsInTheirPreviousOrder) {
  BoardFixture fx;
  ActorBase& p = fx.team(0, {0, 0, 0});         // 2 members
  ActorBase& e0 = fx.team(10, {20, 0, 0});      // 3
  ActorBase& e1 = fx.team(11, {-20, 0, 0}, 1);  // 4
  fx.am().updateScore();
  EXPECT_EQ(fx.text(0), "Enemy1 : 4");
  EXPECT_EQ(fx.am().allActor[0].get(), &e1);
  // The tie shows that the sort must be stable: with 3 each, an unstable one could put the player
  // above e0.
  fx.grow(p, 1);  // player 3, ties with e0, which ranked before it
  fx.am().updateScore();
  ASSERT_EQ(fx.am().allActor.size(), 3u);
  EXPECT_EQ(fx.am().allActor[1].get(), &e0);
  EXPECT_EQ(fx.am().allActor[2].get(), &p);
  fx.grow(p, 2);  // 5: the player goes to the top
  fx.am().updateScore();
  EXPECT_EQ(fx.am().allActor[0].get(), &p);
  EXPECT_EQ(fx.text(0), "Player : 5");
}

TEST(Scoreboard, RowsShowTheTeamColoursTheHighlightAndTheDead) {
  BoardFixture fx;
  ActorManager& am = fx.am();
  fx.team(0, {0, 0, 0});
  fx.team(10, {20, 0, 0});
  ActorBase& e1 = fx.team(11, {-20, 0, 0}, 1);
  fx.engine.destroy(*e1.master);  // the biggest team dies
  // The frame lets the destruction take effect before the scores are read; the team of 4 then
  // falls to the last row with 0.
  fx.frame();
  am.updateScore();
  EXPECT_EQ(fx.text(0), "Enemy0 : 3");
  EXPECT_EQ(fx.text(1), "Player : 2");
  EXPECT_EQ(fx.text(2), "Dead : 0");

  engine::Color pc = am.getTeamColor(0), ec = am.getTeamColor(10);
  EXPECT_EQ(fx.row(1).scoreText->color, (engine::Color{1, 1, 1, 1}));
  // The player's row is the highlighted one: white text on the team colour, where living enemies
  // have team-coloured text on black.
  EXPECT_EQ(fx.row(1).bgImg->color, (engine::Color{pc.r, pc.g, pc.b, 0.5f}));
  EXPECT_EQ(fx.row(0).scoreText->color, ec);
  EXPECT_EQ(fx.row(0).bgImg->color, (engine::Color{0, 0, 0, 0.5f}));
  EXPECT_EQ(fx.row(2).scoreText->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(fx.row(2).bgImg->color, (engine::Color{0, 0, 0, 0.5f}));
}

TEST(Scoreboard, AboutThreeInTenRedrawsDropASkyMob) {
  BoardFixture fx;
  fx.team(0, {0, 0, 0});
  int before = fx.am().MobParent->childCount();
  for (int i = 0; i < 1000; ++i) fx.am().updateScore();
  int dropped = fx.am().MobParent->childCount() - before;
  // At a chance of 0.3 about 300 drops are expected with a deviation near 14.5, so the bounds
  // leave over three deviations on both sides.
  EXPECT_GT(dropped, 250);
  EXPECT_LT(dropped, 350);
  for (int i = before; i < fx.am().MobParent->childCount(); ++i)
    EXPECT_EQ(fx.am().MobParent->getChild(i).gameObject().name(), "Mob_sky");
}
