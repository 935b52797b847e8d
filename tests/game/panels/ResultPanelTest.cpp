#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ContactFixture.h"
#include "game/GameFixture.h"
#include "game/actors/ActorBase.h"
#include "game/match/ActorManager.h"
#include "game/panels/ClearPnlCtrl.h"
#include "game/panels/GameoverPnlCtrl.h"
#include "game/panels/ScreenEvents.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/progress/SkinManager.h"
#include "game/prototype/GameManager.h"

using namespace game;
using engine::Vec3;
using testing_support::GameFixture;

namespace {

constexpr int kOldBalance = 100;

/// The real game scene with 100 coins in the store; a panel shown in a frame's updates, as endGame does,
/// and the clock of that showing counted in whole frames (the showing's own frame is the first).
struct ResultFixture : GameFixture {
  ResultFixture() { SkinManager::Instance->coinNum = kOldBalance; }

  void show(ResultPanel& panel, int earned) {
    am().crntEarnedCoinNum = earned;
    duringNextFrame([&panel] { panel.showPnl(); });
    framesShown = 1;
  }
  /// Runs frames until t seconds have passed since the showing's frame began.
  void until(double t) {
    int target = static_cast<int>(std::lround(t * 60.0));
    for (; framesShown < target; ++framesShown) frame();
  }
  /// A loss through the match controller: a quiet one-enemy match in which the player's master dies.
  void loseAMatch(int earned) {
    am().enemyNum = 1;
    am().mobCount = 0;
    GameManager::instance->GameEndFlag = true;
    am().startGame();
    frame();
    am().crntEarnedCoinNum = earned;
    duringNextFrame([this] {
      engine.destroy(*am().playerActor->master);
      am().masterDied(0, 10);
    });
    framesShown = 1;
  }
  void clickBack(ResultPanel& panel) {
    duringNextFrame([&panel] { panel.backToTitleBtn->click(); });
    ++framesShown;
  }
  int savedCoins() { return engine.prefs().getInt("COIN_NUM", -1); }

  int framesShown = 0;
};

enum class Where { Start, Icon };

std::ostream& operator<<(std::ostream& out, Where w) {
  return out << (w == Where::Start ? "at its start" : "at the coin icon");
}

struct Moment {
  double t;
  const char* coinText;
  bool fxActive;
  float coinScale;
  Where coin;
};

struct Timeline {
  const char* name;
  int earned;
  const char* earnedText;
  std::vector<Moment> moments;
};

/// Plays one row: the last coin image is the one watched, as it is the last to leave.
void play(ResultPanel& (*pick)(ActorManager&), const Timeline& row) {
  SCOPED_TRACE(row.name);
  ResultFixture fx;
  ResultPanel& panel = pick(fx.am());
  ASSERT_EQ(panel.coinFx.size(), 10u);
  engine::Transform& coin = *panel.coinFx.back();
  engine::Vec3 before = coin.localPosition();
  fx.show(panel, row.earned);
  engine::Vec3 start = coin.position();
  engine::Vec3 icon = panel.coinIcon->position();
  // A quiet showing leaves the images where they were (full size, from the scene).
  if (row.moments.front().coinScale > 0.0f) {
    EXPECT_EQ(coin.localPosition(), before);
  }
  EXPECT_TRUE(panel.gameObject().activeSelf());
  EXPECT_EQ(fx.savedCoins(), kOldBalance + row.earned);
  for (const Moment& m : row.moments) {
    fx.until(m.t);
    SCOPED_TRACE(testing::Message() << "at " << m.t << " s");
    EXPECT_EQ(panel.coinText->text(), m.coinText);
    EXPECT_EQ(panel.earnedCoinText->text(), row.earnedText);
    EXPECT_EQ(panel.coinFxContainer->gameObject().activeSelf(), m.fxActive);
    EXPECT_NEAR(coin.localScale().x, m.coinScale, 1e-4f);
    engine::Vec3 expected = m.coin == Where::Start ? start : icon;
    EXPECT_LT(glm::length(coin.position() - expected), 0.01f) << "expected " << m.coin;
  }
}

ResultPanel& winPanel(ActorManager& am) {
  return *am.clearPnl;
}
ResultPanel& lossPanel(ActorManager& am) {
  return *am.gameoverPnl;
}

}  // namespace

// The coin images grow from 2.5 s to 3.3 s (0.234375 is out-quad at 0.1 s of 0.8), the last of ten
// leaves at 3.75 s; the balance counts from 3.5 s to 4.0 s, when the images go with their container.
TEST(ResultPanel, WinPanelTimeline) {
  for (const Timeline& row : {
           Timeline{"win with nothing earned still plays it all",
                    0,
                    "+0",
                    {{0, "100", true, 0, Where::Start},
                     {1.5, "100", true, 0, Where::Start},
                     {2.6, "100", true, 0.234375f, Where::Start},
                     {3.5, "100", true, 1, Where::Start},
                     {4.1, "100", false, 1, Where::Icon}}},
           Timeline{"win with 37",
                    37,
                    "+37",
                    {{0, "100", true, 0, Where::Start},
                     {1.5, "100", true, 0, Where::Start},
                     {2.6, "100", true, 0.234375f, Where::Start},
                     {3.5, "100", true, 1, Where::Start},
                     {4.1, "137", false, 1, Where::Icon}}},
       })
    play(winPanel, row);
}

// The same timeline 2 s earlier, above 10 coins only; at 10 nothing moves and the old balance stays.
TEST(ResultPanel, LossPanelTimeline) {
  for (const Timeline& row : {
           Timeline{"loss with 10 plays nothing",
                    10,
                    "+10",
                    {{0, "100", false, 1, Where::Start},
                     {1.5, "100", false, 1, Where::Start},
                     {2.6, "100", false, 1, Where::Start},
                     {3.5, "100", false, 1, Where::Start},
                     {4.1, "100", false, 1, Where::Start}}},
           Timeline{"loss with 11 plays it all",
                    11,
                    "+11",
                    {{0, "100", true, 0, Where::Start},
                     {0.6, "100", true, 0.234375f, Where::Start},
                     {1.5, "100", true, 1, Where::Start},
                     {2.6, "111", false, 1, Where::Icon},
                     {3.5, "111", false, 1, Where::Icon},
                     {4.1, "111", false, 1, Where::Icon}}},
           Timeline{"loss with 250",
                    250,
                    "+250",
                    {{0, "100", true, 0, Where::Start},
                     {1.5, "100", true, 1, Where::Start},
                     {2.6, "350", false, 1, Where::Icon},
                     {4.1, "350", false, 1, Where::Icon}}},
       })
    play(lossPanel, row);
}

TEST(ResultPanel, CoinImagesStartInsideTheCircleAtFullSizeZeroAndLeaveInListOrder) {
  ResultFixture fx;
  ResultPanel& panel = *fx.am().clearPnl;
  fx.show(panel, 5);
  std::vector<engine::Vec3> starts;
  for (auto& coin : panel.coinFx) {
    engine::Vec3 p = coin->localPosition();
    EXPECT_LE(glm::length(p), 200.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(coin->localScale(), engine::Vec3(0.0f));
    starts.push_back(coin->position());
  }
  // Where the icon is now, not where the punch of its box takes it from 3.5 s.
  engine::Vec3 icon = panel.coinIcon->position();
  // Not one spot for all: each image has its own random start.
  EXPECT_GT(glm::length(starts[0] - starts[1]), 0.001f);
  // Image i of 10 leaves at 3.3 + 0.05 i s and lands 0.2 s later: at 3.62 s images 0 to 6 are on
  // their way or in, 7 to 9 still wait where they grew.
  fx.until(3.62);
  for (std::size_t i = 0; i < panel.coinFx.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "coin " << i);
    bool left = glm::length(panel.coinFx[i]->position() - starts[i]) > 0.01f;
    EXPECT_EQ(left, i <= 6);
  }
  EXPECT_LT(glm::length(panel.coinFx[0]->position() - icon), 0.01f);
}

TEST(ResultPanel, PunchShakesTheBalanceBoxWithTheCountUpAndPutsItBack) {
  struct Case {
    const char* name;
    bool win;
    int earned;
    double before, during, after;
  };
  for (const Case& c :
       {Case{"win with 0", true, 0, 3.4, 3.6, 4.4}, Case{"loss with 11", false, 11, 1.4, 1.6, 2.4}}) {
    SCOPED_TRACE(c.name);
    ResultFixture fx;
    ResultPanel& panel = c.win ? static_cast<ResultPanel&>(*fx.am().clearPnl) : *fx.am().gameoverPnl;
    engine::Vec3 rest = panel.coinBG->localPosition();
    fx.show(panel, c.earned);
    fx.until(c.before);
    EXPECT_EQ(panel.coinBG->localPosition(), rest);
    fx.until(c.during);
    EXPECT_GT(glm::length(panel.coinBG->localPosition() - rest), 0.5f);
    fx.until(c.after);
    EXPECT_EQ(panel.coinBG->localPosition(), rest);
  }
}

TEST(ResultPanel, EmptyCoinListStillCountsUpAndSwitchesTheContainer) {
  ResultFixture fx;
  ResultPanel& panel = *fx.am().clearPnl;
  panel.coinFx.clear();
  engine::Transform& coin = panel.coinFxContainer->getChild(0);
  engine::Vec3 position = coin.localPosition();
  fx.show(panel, 37);
  EXPECT_TRUE(panel.coinFxContainer->gameObject().activeSelf());
  EXPECT_EQ(panel.earnedCoinText->text(), "+37");
  fx.until(4.1);
  EXPECT_EQ(panel.coinText->text(), "137");
  EXPECT_FALSE(panel.coinFxContainer->gameObject().activeSelf());
  // The images the list no longer names are left alone.
  EXPECT_EQ(coin.localPosition(), position);
  EXPECT_EQ(coin.localScale(), engine::Vec3(1.0f));
}

TEST(ResultPanel, BackToTitleDuringTheAnimationHidesAtOnceAndTheTweensFinishUnseen) {
  ResultFixture fx;
  fx.loseAMatch(25);
  ResultPanel& panel = *fx.am().gameoverPnl;
  ASSERT_TRUE(panel.gameObject().activeSelf());
  fx.until(1.0);
  fx.clickBack(panel);
  EXPECT_FALSE(panel.gameObject().activeSelf());
  EXPECT_TRUE(fx.am().titlePnl->gameObject().activeSelf());
  EXPECT_FALSE(fx.am().playerActor);
  EXPECT_EQ(fx.savedCoins(), 125);
  EXPECT_EQ(panel.coinText->text(), "100");
  fx.until(2.5);
  EXPECT_EQ(panel.coinText->text(), "125");
  EXPECT_FALSE(panel.coinFxContainer->gameObject().activeSelf());
}

TEST(ResultPanel, SecondShowingBanksNothingAndShowsTheCurrentBalance) {
  struct Case {
    const char* name;
    bool win;
  };
  for (const Case& c : {Case{"win panel counts from the balance to itself", true},
                        Case{"loss panel shows +0 beside the balance", false}}) {
    SCOPED_TRACE(c.name);
    ResultFixture fx;
    ResultPanel& panel = c.win ? static_cast<ResultPanel&>(*fx.am().clearPnl) : *fx.am().gameoverPnl;
    fx.show(panel, 37);
    fx.until(5.0);
    ASSERT_EQ(panel.coinText->text(), "137");
    fx.show(panel, fx.am().crntEarnedCoinNum);
    EXPECT_EQ(panel.earnedCoinText->text(), "+0");
    EXPECT_EQ(panel.coinText->text(), "137");
    EXPECT_EQ(panel.coinFxContainer->gameObject().activeSelf(), c.win);
    fx.until(5.0);
    EXPECT_EQ(panel.coinText->text(), "137");
    EXPECT_FALSE(panel.coinFxContainer->gameObject().activeSelf());
    EXPECT_EQ(fx.savedCoins(), 137);
  }
}

// Back to the title and a quick second loss: the first showing's count-up (due 1.5 s to 2.0 s after
// it) and its coin flights would land in the middle of the second showing.
TEST(ResultPanel, ShowingAgainStopsTheLastShowingsTweens) {
  ResultFixture fx;
  fx.loseAMatch(20);
  ResultPanel& panel = *fx.am().gameoverPnl;
  fx.until(0.3);
  fx.clickBack(panel);
  fx.loseAMatch(15);
  ASSERT_TRUE(panel.gameObject().activeSelf());
  ASSERT_EQ(panel.coinText->text(), "120");
  engine::Transform& coin = *panel.coinFx.back();
  engine::Vec3 start = coin.position();
  // First showing's clock is about 0.4 s ahead: its count-up would run from 1.1 s to 1.6 s here.
  fx.until(1.4);
  EXPECT_EQ(panel.coinText->text(), "120");
  EXPECT_LT(glm::length(coin.position() - start), 0.01f);
  fx.until(1.7);
  EXPECT_TRUE(panel.coinFxContainer->gameObject().activeSelf());
  fx.until(2.1);
  EXPECT_EQ(panel.coinText->text(), "135");
  EXPECT_FALSE(panel.coinFxContainer->gameObject().activeSelf());
  EXPECT_EQ(fx.savedCoins(), 135);
}

TEST(ResultPanel, ShowingAgainDuringThePunchPutsTheBalanceBoxBack) {
  ResultFixture fx;
  ResultPanel& panel = *fx.am().gameoverPnl;
  engine::Vec3 rest = panel.coinBG->localPosition();
  fx.show(panel, 20);
  fx.until(1.6);
  ASSERT_GT(glm::length(panel.coinBG->localPosition() - rest), 0.5f);
  fx.show(panel, 0);  // quiet: nothing would move the box again
  fx.until(1.0);
  EXPECT_EQ(panel.coinBG->localPosition(), rest);
  EXPECT_EQ(panel.coinText->text(), "120");
}

TEST(ResultPanel, ShowingAnnouncesItsScreen) {
  struct Case {
    const char* screen;
    bool win;
  };
  for (const Case& c : {Case{"win", true}, Case{"lose", false}}) {
    SCOPED_TRACE(c.screen);
    ResultFixture fx;
    fx.am().enemyNum = 1;
    fx.am().mobCount = 0;
    GameManager::instance->GameEndFlag = true;
    std::vector<std::string> opened;
    fx.engine.system<ScreenEvents>().onOpened().subscribe([&](const std::string& s) { opened.push_back(s); });
    ResultPanel& panel = c.win ? static_cast<ResultPanel&>(*fx.am().clearPnl) : *fx.am().gameoverPnl;
    fx.am().startGame();
    fx.show(panel, 3);
    fx.clickBack(panel);
    EXPECT_EQ(opened, (std::vector<std::string>{"match", c.screen, "title"}));
  }
}

namespace {

struct SummaryCase {
  const char* name;
  /// Plays the end of a match through real contacts in view of the title camera.
  std::function<void(testing_support::ContactFixture&)> play;
  bool won;
  const char* rank;
  const char* kills;
  /// The loss card's line, or none when the card shows no plate.
  const char* crushedBy;
  engine::Color plate;
};

std::ostream& operator<<(std::ostream& out, const SummaryCase& c) {
  return out << c.name;
}

// The player's master at the centre with its two side members two units behind it, so an enemy cube
// can touch the master alone; three enemy teams far off.
ActorBase& playerAndThreeEnemies(testing_support::ContactFixture& fx) {
  ActorBase& player = fx.team(0, {0, 0, 0});
  auto members = fx.members(player);
  members[0]->transform().setPosition({-0.5f, 0, -2});
  members[1]->transform().setPosition({0.5f, 0, -2});
  fx.team(10, {20, 0, 30}, 5);  // a wedge: its members lie ahead (+z) of its master
  fx.team(11, {-30, 0, 30});
  fx.team(12, {30, 0, 30});
  fx.steps(1);
  return player;
}

// A lone member of team `by` lands on the player's master.
void crushPlayerBy(testing_support::ContactFixture& fx, int by) {
  ActorBase& enemy = *fx.am().enemyActor[static_cast<std::size_t>(by - 10)];
  CubeController& m = fx.loneMember(enemy, enemy.transform().position() + Vec3(0, 0, -6));
  fx.steps(1);
  m.transform().setPosition({0.3f, 0, 0.3f});
  fx.steps(1);
}

// A lone player member waits where Enemy0's wedge master then lands on it.
void killEnemy0(testing_support::ContactFixture& fx) {
  fx.loneMember(*fx.am().playerActor, {-20, 0, -20});
  fx.steps(1);
  fx.am().enemyActor[0]->transform().setPosition({-20, 0, -19.6f});
  fx.steps(2);  // the contact, then the elimination check
}

const SummaryCase kSummaryCases[] = {
    {"Enemy2CrushesThePlayerFirst",
     [](testing_support::ContactFixture& fx) {
       playerAndThreeEnemies(fx);
       crushPlayerBy(fx, 12);
     },
     false,
     "#4<size=56> / 4</size>",
     "0",
     "crushed by Enemy2",
     {0.94f, 0.89f, 0.26f, 1}},
    {"Enemy1CrushesThePlayerAfterItsKill",
     [](testing_support::ContactFixture& fx) {
       playerAndThreeEnemies(fx);
       killEnemy0(fx);
       crushPlayerBy(fx, 11);
     },
     false,
     "#3<size=56> / 4</size>",
     "1",
     "crushed by Enemy1",
     {0.0f, 0.62f, 0.45f, 1}},
    {"ThePlayerCrushesTheLastEnemy",
     [](testing_support::ContactFixture& fx) {
       fx.team(0, {0, 0, 0});
       fx.team(10, {20, 0, 30}, 5);
       fx.steps(1);
       killEnemy0(fx);
     },
     true,
     "#1<size=56> / 2</size>",
     "1",
     nullptr,
     {}},
};

class ResultSummary : public testing::TestWithParam<SummaryCase> {};

}  // namespace

// The card tells the match in short: the place among the teams, the kills, and on a loss which team
// crushed the player's master, on a plate in that team's colour.
TEST_P(ResultSummary, CardShowsRankKillsAndWhoCrushedThePlayer) {
  const SummaryCase& c = GetParam();
  testing_support::ContactFixture fx;
  ActorManager& am = fx.am();
  c.play(fx);
  ResultPanel& card = c.won ? static_cast<ResultPanel&>(*am.clearPnl) : *am.gameoverPnl;
  ASSERT_TRUE(card.gameObject().activeSelf());
  EXPECT_FALSE((c.won ? static_cast<ResultPanel&>(*am.gameoverPnl) : *am.clearPnl).gameObject().activeSelf());
  EXPECT_EQ(card.rankText->text(), c.rank);
  EXPECT_EQ(card.killsText->text(), c.kills);
  if (!c.crushedBy) {
    EXPECT_FALSE(card.crushedByPlate) << "the win card has no such plate";
    return;
  }
  ASSERT_TRUE(card.crushedByPlate);
  EXPECT_TRUE(card.crushedByPlate->gameObject().activeInHierarchy());
  EXPECT_EQ(card.crushedByText->text(), c.crushedBy);
  engine::Color plate = card.crushedByPlate->color;
  EXPECT_NEAR(plate.r, c.plate.r, 1e-6f);
  EXPECT_NEAR(plate.g, c.plate.g, 1e-6f);
  EXPECT_NEAR(plate.b, c.plate.b, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Matches, ResultSummary, testing::ValuesIn(kSummaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A loss that no team's cube caused (the match ended from outside) shows no plate, and the next
// match starts without the last one's crusher.
TEST(ResultSummary, NoPlateWithoutACrusherAndNoneLeftFromTheMatchBefore) {
  testing_support::ContactFixture fx;
  ActorManager& am = fx.am();
  playerAndThreeEnemies(fx);
  crushPlayerBy(fx, 12);
  ASSERT_EQ(am.crushedByName(), "Enemy2");
  fx.duringNextFrame([&] { am.gameoverPnl->backToTitleBtn->click(); });
  am.enemyNum = 1;
  am.mobCount = 0;
  GameManager::instance->GameEndFlag = true;
  fx.duringNextFrame([&] { am.startGame(); });
  EXPECT_EQ(am.crushedByTeam(), -1);
  fx.duringNextFrame([&] { am.endGame(false); });
  EXPECT_TRUE(am.gameoverPnl->gameObject().activeSelf());
  EXPECT_FALSE(am.gameoverPnl->crushedByPlate->gameObject().activeSelf());
  EXPECT_EQ(am.gameoverPnl->rankText->text(), "#2<size=56> / 2</size>");
  EXPECT_EQ(am.gameoverPnl->killsText->text(), "0");
}
