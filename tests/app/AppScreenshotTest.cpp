/*
 * Takes screenshots through the app's command line and checks the picture's size and content, the
 * game time it was taken at and the exit code. Tests that need a picture first try to open a
 * hidden window and are skipped where no GL context can be made. Time is checked through
 * game_seconds in the JSON report, since the run ends at its screenshot. Tests of options or an
 * unknown device need no context.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Window.h"
#include "engine/render/Bitmap.h"
#include "nlohmann/json.hpp"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace {

int runApp(const std::vector<std::string>& args) {
  app::Options options;
  EXPECT_EQ(options.parse(args), "");
  return app::App(options).run();
}

/// Why no GPU context can be made here, or empty.
std::string noGpu() {
  // A throwaway engine tries the same kind of window and is gone on return, before the app makes
  // its own.
  testing_support::SceneFixture fx;
  auto& w = fx.engine.system<engine::Window>();
  return w.open({.visible = false, .samples = 0}) ? "" : w.error();
}

/// Something was drawn: not one flat colour.
bool varied(const engine::Bitmap& shot) {
  // An empty bitmap has no pixel to compare with, so it counts as not drawn.
  if (shot.empty()) return false;
  engine::Color first = shot.pixel(0, 0);
  // Steps of 37 rows and 41 columns look at 52 x 27 = 1404 points of a 1080 x 1920 picture, enough
  // to find a second colour without reading two million pixels.
  for (int y = 0; y < shot.height; y += 37)
    for (int x = 0; x < shot.width; x += 41)
      if (!(shot.pixel(x, y) == first)) return true;
  return false;
}

}  // namespace

TEST(AppScreenshot, HeadlessScreenshotWritesAFrameOfTheDeviceSize) {
  if (std::string why = noGpu(); !why.empty()) GTEST_SKIP() << "no GL context can be made: " << why;
  testing_support::TempDir dir;
  struct Case {
    const char* device;
    int width, height;
  };
  for (const Case& c : {Case{"phone", 1080, 1920}, Case{"phone-tall", 1080, 2340}}) {
    SCOPED_TRACE(c.device);
    auto file = dir.path() / (std::string(c.device) + ".png");
    ASSERT_EQ(runApp({"--headless", "--screenshot", file.string(), "--at", "0.2", "--device", c.device,
                      "--seed", "3", "--data-dir", dir.path().string()}),
              0);
    engine::Bitmap shot = engine::Bitmap::loadPng(file);
    EXPECT_EQ(shot.width, c.width);
    EXPECT_EQ(shot.height, c.height);
    EXPECT_TRUE(varied(shot));
  }
}

// The name passes parsing and is refused by the run, so runApp's own check on parse still holds.
TEST(AppScreenshot, UnknownDeviceIsAnError) {
  testing_support::TempDir dir;
  EXPECT_EQ(runApp({"--headless", "--device", "watch", "--data-dir", dir.path().string()}), 2);
}

// On Linux /dev/full can be opened but gives a no-space error on writing, so the failure comes
// while saving and not from a bad path. The code is 1, for a run that failed, not the 2 of a
// refused command line.
TEST(AppScreenshot, AWriteThatFailsIsAnErrorAndNeverReportedAsWritten) {
  if (std::string why = noGpu(); !why.empty()) GTEST_SKIP() << "no GL context can be made: " << why;
  testing_support::TempDir dir;
  engine::LogCapture capture;
  EXPECT_EQ(
      runApp({"--headless", "--screenshot", "/dev/full", "--at", "0.1", "--data-dir", dir.path().string()}),
      1);
  EXPECT_TRUE(capture.contains("savePng: cannot write /dev/full"));
  EXPECT_FALSE(capture.contains("screenshot: /dev/full"));
}

// Only parses, so nothing is drawn. The cases show that --at may be left out, that names are
// case-sensitive and that --at-screen needs --screenshot.
TEST(AppScreenshot, AtScreenNeedsAKnownScreenAndAScreenshot) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  for (const Case& c :
       {Case{{"--screenshot", "a.png", "--at-screen", "win", "--at", "3.7"}, true},
        Case{{"--screenshot", "a.png", "--at-screen", "lose"}, true},
        Case{{"--screenshot", "a.png", "--at-screen", "skins"}, true},
        Case{{"--screenshot", "a.png", "--at-screen", "shop"}, false},
        Case{{"--screenshot", "a.png", "--at-screen", "Win"}, false},
        Case{{"--screenshot", "a.png", "--at-screen"}, false}, Case{{"--at-screen", "title"}, false}}) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    app::Options options;
    EXPECT_EQ(options.parse(c.args).empty(), c.ok);
  }
}

// At 60 frames a second, the title opens at 0.0167 s and the match at 1.0167 s. Adding 0.5 gives
// 0.5167 and 1.5167; with 0, one more frame gives 0.0333 and 1.0333.
TEST(AppScreenshot, AtCountsFromTheFirstOpeningOfTheScreen) {
  if (std::string why = noGpu(); !why.empty()) GTEST_SKIP() << "no GL context can be made: " << why;
  struct Case {
    const char* screen;
    const char* at;
    double seconds;  // game time at the picture
  };
  // The title opens in the first frame; the bot presses start after a second on it. At 0 the picture is
  // the frame after the opening one, which went undrawn.
  for (const Case& c : {Case{"title", "0.5", 0.5167}, Case{"match", "0.5", 1.5167},
                        Case{"title", "0", 0.0333}, Case{"match", "0", 1.0333}}) {
    SCOPED_TRACE(std::string(c.screen) + " --at " + c.at);
    testing_support::TempDir dir;
    auto file = dir.path() / "shot.png";
    testing::internal::CaptureStdout();
    int code = runApp({"--headless", "--autoplay", "--screenshot", file.string(), "--at-screen", c.screen,
                       "--at", c.at, "--seed", "3", "--report", "json", "--data-dir", dir.path().string()});
    auto report = nlohmann::json::parse(testing::internal::GetCapturedStdout());
    ASSERT_EQ(code, 0);
    // The tolerance is under a third of a frame, so a picture one frame early or late fails.
    EXPECT_NEAR(report["game_seconds"].get<double>(), c.seconds, 0.005);
    EXPECT_TRUE(varied(engine::Bitmap::loadPng(file)));
  }
}

TEST(AppScreenshot, ScreenThatNeverOpensFailsWithoutAPicture) {
  if (std::string why = noGpu(); !why.empty()) GTEST_SKIP() << "no GL context can be made: " << why;
  testing_support::TempDir dir;
  auto file = dir.path() / "shot.png";
  // No bot: nobody presses start, so no match opens.
  EXPECT_EQ(runApp({"--headless", "--screenshot", file.string(), "--at-screen", "match", "--seconds", "0.5",
                    "--seed", "3", "--data-dir", dir.path().string()}),
            1);
  // A failed run must not leave a picture of some other screen behind.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(AppScreenshot, SkinsScreenShowsThePanelAfterTheBotsFirstDraw) {
  if (std::string why = noGpu(); !why.empty()) GTEST_SKIP() << "no GL context can be made: " << why;
  struct Case {
    double at;
    std::size_t draws;
  };
  // The bot opens the skins a second into the title (the badge shows) and taps the draw button a
  // second after that.
  for (const Case& c : {Case{0.5, 0}, Case{1.5, 1}}) {
    SCOPED_TRACE("--at " + std::to_string(c.at));
    testing_support::TempDir dir;
    {
      engine::Prefs preset(dir.path() / "prefs.sqlite3");
      // Enough for a draw at 550, so the badge shows and the bot goes to the skins instead of
      // starting a match.
      preset.setInt("COIN_NUM", 1200);
      ASSERT_TRUE(preset.save());
    }
    auto file = dir.path() / "skins.png";
    testing::internal::CaptureStdout();
    int code = runApp({"--headless", "--autoplay", "--screenshot", file.string(), "--at-screen", "skins",
                       "--at", std::to_string(c.at), "--seed", "3", "--device", "phone", "--report", "json",
                       "--data-dir", dir.path().string()});
    auto report = nlohmann::json::parse(testing::internal::GetCapturedStdout());
    ASSERT_EQ(code, 0);
    // The skins open at about 1.0167 s, so the pictures are due near 1.5167 and 2.5167 s: one
    // before the bot's tap on the draw button, one after it.
    EXPECT_NEAR(report["game_seconds"].get<double>(), 1.0167 + c.at, 0.02);
    ASSERT_EQ(report["draws"].size(), c.draws);
    if (c.draws) {
      // 1200 - 550 = 650, the balance once the draw is paid.
      EXPECT_EQ(report["draws"][0]["balance"], 650);
    }
    engine::Bitmap shot = engine::Bitmap::loadPng(file);
    ASSERT_FALSE(shot.empty());
    // The frame was drawn: the panel's white card between the strip and the draw button.
    engine::Color card = shot.pixel(540, 312);
    // White sums to 3 over the three channels; more than 2.7 asks for an average above 0.9, which
    // leaves room for slight shading.
    EXPECT_GT(card.r + card.g + card.b, 2.7f);
  }
}
