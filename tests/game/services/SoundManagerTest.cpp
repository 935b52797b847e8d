/*
 * Plays sounds through the game and reads the outcome from the audio system: play counts, the
 * current music, the paused state and the recorded samples. Some tests raise cues inside a frame
 * through duringNextFrame, while others cause them by starting or ending a match or clicking a
 * button.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/ui/Button.h"
#include "game/GameFixture.h"
#include "game/panels/TitlePnlCtrl.h"
#include "game/services/SoundManager.h"

using namespace game;
using testing_support::GameFixture;

namespace {

struct SoundFixture : GameFixture {
  engine::Audio& audio() { return engine.system<engine::Audio>(); }
  // Counts add up over the fixture's life, so a case that expects an exact number starts with a
  // new fixture.
  int plays(const char* name) { return audio().playCount(audio().find(name)); }
};

}  // namespace

TEST(SoundManager, ABurstOfThreeHundredDestructionsIsOneCrunchInsideFullScale) {
  SoundFixture fx;
  fx.audio().startRecording(fx.dir.path() / "burst.wav");
  fx.duringNextFrame([] {
    // All these cues fall in one frame. The destroyed cues merge into a single crunch, while each
    // kill cue still counts as a play.
    for (int i = 0; i < 300; ++i) SoundManager::cue(SoundManager::Cue::Destroyed);
    for (int i = 0; i < 300; ++i) SoundManager::cue(SoundManager::Cue::Kill);
  });
  fx.step(1.0);
  EXPECT_EQ(fx.plays("crunch"), 1);
  EXPECT_EQ(fx.plays("kill"), 300);
  float peak = 0.0f;
  for (float s : fx.audio().recorded()) peak = std::max(peak, std::fabs(s));
  EXPECT_LE(peak, 1.0f);
  // The lower bound keeps a silent or nearly silent recording from passing the check above.
  EXPECT_GT(peak, 0.5f);
}

TEST(SoundManager, QuickRecruitsClimbInPitchAndAPauseStartsLow) {
  SoundFixture fx;
  struct Step {
    const char* name;
    double wait;
    // The streak depends on the wait since the previous recruit, so the order of the steps
    // matters: 0.2 s still continues it, while 0.5 s sets it back to 0.
    int streak;
  };
  const Step steps[] = {{"first", 1.0, 0},       {"quick", 0.1, 1},         {"quick again", 0.1, 2},
                        {"quick again", 0.2, 3}, {"after a pause", 0.5, 0}, {"quick", 0.05, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    fx.step(s.wait);
    fx.duringNextFrame([] { SoundManager::cue(SoundManager::Cue::Recruit); });
    EXPECT_EQ(SoundManager::Instance->recruitStreak(), s.streak);
  }
  EXPECT_EQ(fx.plays("pop"), 6);
}

TEST(SoundManager, MusicFollowsTheScreen) {
  SoundFixture fx;
  fx.frame();
  auto& audio = fx.audio();
  EXPECT_EQ(audio.music(), audio.find("music.title"));
  fx.am().enemyNum = 2;
  fx.am().mobCount = 0;
  fx.am().startGame();
  fx.frame();
  EXPECT_EQ(audio.music(), audio.find("music.match"));
  fx.am().endGame(false);
  fx.frame();
  EXPECT_EQ(audio.music(), engine::kNoSound);
  EXPECT_EQ(fx.plays("loss"), 1);
}

TEST(SoundManager, ButtonsClickAndAPauseMutes) {
  SoundFixture fx;
  fx.frame();
  fx.am().titlePnl->changeSkinBtn->click();
  fx.frame();
  EXPECT_EQ(fx.plays("click"), 1);
  // The pause is given to the engine, not to the audio system, so this also checks that it is
  // passed on.
  fx.engine.applicationPause(true);
  EXPECT_TRUE(fx.audio().paused());
  fx.engine.applicationPause(false);
  EXPECT_FALSE(fx.audio().paused());
}

TEST(SoundManager, ResultCountUpTicksSoftlySpacedOut) {
  struct Case {
    const char* name;
    int earned;
    int ticks;
  };
  // The loss panel counts up after 1.5 s for 0.5 s; ten coins or fewer stand still.
  for (Case c : {Case{"a hundred coins", 100, 10}, Case{"two coins: no count-up", 2, 0}}) {
    SCOPED_TRACE(c.name);
    SoundFixture fx;
    fx.am().enemyNum = 2;
    fx.am().mobCount = 0;
    fx.am().startGame();
    fx.frame();
    // Set between the start and the end of the match, because the loss panel counts up to this
    // number.
    fx.am().crntEarnedCoinNum = c.earned;
    fx.am().endGame(false);
    // Stops just short of the count-up at 1.5 s; the further second below runs to 2.4 s, past its
    // end at 2.0 s.
    fx.step(1.4);
    EXPECT_EQ(fx.plays("tick"), 0);
    fx.step(1.0);
    // Ten ticks in half a second is about one every 0.05 s, not one for each of the hundred coins.
    EXPECT_EQ(fx.plays("tick"), c.ticks);
  }
}
