/*
 * Checks the log lines that tell where the pressable controls of the current screen are. Buttons
 * are put at known places in canvas units measured from the bottom, and the trace must report them
 * as x, y, width and height measured from the top, once they have held still. One test follows a
 * single screen through movement and rest; the other walks through the screens in the order a
 * player would meet them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/UiTrace.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/GameFixture.h"
#include "game/panels/ClearPnlCtrl.h"
#include "game/panels/SkinPnlCtrl.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/progress/SkinManager.h"

namespace {

std::vector<std::string> buttonLines(const engine::LogCapture& log) {
  std::vector<std::string> out;
  for (const engine::LogLine& l : log.lines())
    if (l.text.starts_with("buttons ")) out.push_back(l.text);
  return out;
}

/// Puts a button's lower-left corner at this many pixels from the screen's lower-left corner (on the
/// phone's 1080 x 1920 screen a canvas unit is a pixel, and the panels span the screen).
void put(engine::Component& c, engine::Vec2 corner, engine::Vec2 size) {
  auto& r = engine::RectTransform::of(c.gameObject());
  // With anchors and pivot at zero, the anchored position is the distance between the two
  // lower-left corners, whatever the size.
  r.anchorMin = r.anchorMax = engine::Vec2(0.0f);
  r.pivot = engine::Vec2(0.0f);
  r.sizeDelta = size;
  r.setAnchoredPosition(corner);
}

/// The game scene on the phone's screen with the trace there before the title opens.
struct TracedGame : testing_support::GameFixture {
  TracedGame() : GameFixture(std::uint64_t{1}, false) {
    // The trace is added first and one frame is run, so that the tests start with it in place.
    object("RunTools").addComponent<app::UiTrace>();
    frame();
  }
};

}  // namespace

TEST(UiTrace, LogsTheTitleButtonsInWindowPointsFromTheTopOnceTheyHoldStill) {
  TracedGame fx;
  engine::LogCapture log;
  game::TitlePnlCtrl& title = *fx.am().titlePnl;
  put(*title.startBtn, {100, 200}, {300, 80});
  put(*title.changeSkinBtn, {600, 40}, {200, 100});
  fx.step(0.2);
  EXPECT_TRUE(buttonLines(log).empty()) << "not yet still for long enough";
  fx.step(0.3);
  // The height is flipped and the button's own height taken off: 1920 - 200 - 80 = 1640 for START
  // and 1920 - 40 - 100 = 1780 for the skins button. Nothing at 0.2 seconds and a line by 0.5 puts
  // the required rest between the two.
  EXPECT_EQ(buttonLines(log), std::vector<std::string>{"buttons title: start=100,1640,300,80 "
                                                       "skins=600,1780,200,100"});

  // Sliding in: nothing while it moves, then where it stopped.
  for (int i = 1; i <= 30; ++i) {
    // Moves 10 pixels a frame for 30 frames, half a second in all. That is long enough for a line
    // if the button were at rest, so silence shows that each move restarts the wait. It ends at x
    // = 400.
    put(*title.startBtn, {100 + 10 * i, 200}, {300, 80});
    fx.frame();
  }
  EXPECT_EQ(buttonLines(log).size(), 1u);
  fx.step(0.5);
  EXPECT_EQ(buttonLines(log).back(), "buttons title: start=400,1640,300,80 skins=600,1780,200,100");

  fx.step(2.0);
  EXPECT_EQ(buttonLines(log).size(), 2u) << "a place is logged once, not every frame";

  // Shown again while START breathes about its centre: it counts as still.
  auto& start = engine::RectTransform::of(title.startBtn->gameObject());
  // Scaling works about the pivot, so it moves to the middle. The new position keeps the button
  // where it was: 550 - 150 = 400 and 240 - 40 = 200.
  start.pivot = engine::Vec2(0.5f);
  start.setAnchoredPosition({550, 240});
  // Opening the panel again is what allows another line, although the places have not changed.
  title.showPnl();
  for (int i = 0; i < 60; ++i) {
    title.startBtn->transform().setLocalScale(engine::Vec3(i % 2 == 0 ? 1.1f : 0.9f));
    fx.frame();
  }
  std::vector<std::string> lines = buttonLines(log);
  ASSERT_EQ(lines.size(), 3u);
  // START's own numbers are left open, because its measured size depends on the scale in the frame
  // that was logged.
  EXPECT_TRUE(lines[2].starts_with("buttons title: start=")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with(" skins=600,1780,200,100")) << lines[2];
}

TEST(UiTrace, EachScreenListsItsOwnButtonsAndLogsThemAgainWhenSeenAgain) {
  TracedGame fx;
  game::TitlePnlCtrl& title = *fx.am().titlePnl;
  put(*title.startBtn, {100, 200}, {300, 80});
  put(*title.changeSkinBtn, {600, 40}, {200, 100});
  // These panels are placed before they are opened, so each screen has its expected layout from
  // its first frame.
  game::SkinPnlCtrl& skins = *game::SkinManager::Instance->skinPnl;
  // The draw button sits on the skin card; the card spans the screen here.
  put(*skins.getSkinBtn->transform().parent(), {0, 0}, {1080, 1920});
  // Its corner counts from the card, its parent, which is why the card was stretched over the
  // screen first.
  put(*skins.getSkinBtn, {340, 50}, {400, 120});
  put(*skins.backBtn, {20, 1780}, {250, 120});
  put(*fx.am().clearPnl->backToTitleBtn, {160, 300}, {760, 200});
  put(*fx.am().joystick, {0, 0}, {1080, 900});

  struct Step {
    const char* what;
    std::function<void()> act;
    std::string line;
  };
  // The steps share one game and build on each other, so their order matters: the win card needs
  // the match, and the skins are reached from the title. The last step changes no place, only
  // whether the draw button can be pressed, and that alone must bring a new line without it.
  const Step steps[] = {
      {"title", [] {}, "buttons title: start=100,1640,300,80 skins=600,1780,200,100"},
      {"a match: the stick's area", [&] { fx.am().startGame(); }, "buttons match: stick=0,1020,1080,900"},
      {"the win card", [&] { fx.am().endGame(true); }, "buttons win: back=160,1420,760,200"},
      {"the title again, its places unchanged", [&] { fx.am().clearPnl->backToTitleBtn->click(); },
       "buttons title: start=100,1640,300,80 skins=600,1780,200,100"},
      {"the skins", [&] { title.changeSkinBtn->click(); },
       "buttons skins: draw=340,1750,400,120 back=20,20,250,120"},
      {"a button that cannot be pressed is left out", [&] { skins.getSkinBtn->interactable = false; },
       "buttons skins: back=20,20,250,120"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // A new capture for each step means the expected line has to be logged again and has to be the
    // only one in that second.
    engine::LogCapture log;
    s.act();
    fx.step(1.0);
    EXPECT_EQ(buttonLines(log), std::vector<std::string>{s.line});
  }
}
