/*
 * Checks what outlives a run: its JSON report, its log lines and the progress in prefs.sqlite3.
 * Runs that are stopped or killed by a signal are child processes, watched through their log; the
 * others run in this process with stdout and log captured. The store is read back only after the
 * run has ended, and is then compared with the report or with what an earlier run had saved. Quick
 * matches at the longest frame time let whole matches finish soon.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <thread>

#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "nlohmann/json.hpp"
#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

using testing_support::GameProcess;
using testing_support::TempDir;

// Small quick matches: one enemy team, few mobs, the longest frame physics follows.
const std::vector<std::string> kQuickMatches = {"--headless", "--autoplay",
                                                "--dt",       "0.16",
                                                "--set",      "ActorManager.enemyNum=1",
                                                "--set",      "ActorManager.mobCount=40"};

// Takes args by value, so the shared kQuickMatches is copied and not extended.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

/// Runs the app in this process; its JSON report, or null when it printed none.
nlohmann::json runForReport(const std::vector<std::string>& args, int* code = nullptr) {
  // A refused command line is recorded with EXPECT, since ASSERT cannot be used in a function that
  // returns a value.
  app::Options options;
  EXPECT_EQ(options.parse(with(args, {"--report", "json"})), "");
  testing::internal::CaptureStdout();
  int c = app::App(options).run();
  std::string out = testing::internal::GetCapturedStdout();
  if (code) *code = c;
  // With exceptions turned off, output that is no JSON gives a discarded value instead of a throw.
  return nlohmann::json::parse(out, nullptr, false);
}

// What a player would miss after a crash, in a form where a later reading can be compared with an
// earlier one.
struct Progress {
  int playCount = 0;
  // Coins plus what the unlocked skins cost: spending never lowers it.
  long long worth = 0;
  std::vector<int> unlocked;
};

// Sets opened to false when the store is not on disk or a file was moved aside, so that a fresh
// store in place of a damaged one is not taken for a player with no progress.
Progress readProgress(const std::filesystem::path& dir, bool* opened) {
  engine::Prefs prefs(dir / "prefs.sqlite3");
  *opened = prefs.onDisk() && prefs.movedAside().empty();
  Progress p;
  p.playCount = prefs.getInt("PLAY_COUNT", 0);
  p.worth = prefs.getInt("COIN_NUM", 0);
  for (int skin = 1; skin < 64; ++skin)
    if (prefs.getInt("SKIN_" + std::to_string(skin) + "_UNLOCKED", 0) == 1) {
      // Puts the price back: 1200 coins less one draw leave 650, and 650 + 550 is 1200 again, so
      // buying a skin does not look like a loss.
      p.worth += 550;
      p.unlocked.push_back(skin);
    }
  return p;
}

}  // namespace

// The limit of 100000 s keeps the run from ending by itself. Waiting for the second match means
// one match has finished and been counted, while another is cut off by the signal.
TEST(AppLongRun, AStopSignalEndsTheRunAfterItsFrameWithTheReportAndExitZero) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    GameProcess game(with(kQuickMatches, {"--seconds", "100000", "--seed", "11", "--report", "json",
                                          "--data-dir", dir.path().string()}),
                     dir.path() / "out.json", dir.path() / "err.txt");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitForLog("match 2 started"));
    game.signal(sig);
    EXPECT_EQ(game.wait(), 0);
    std::string err = game.err();
    EXPECT_NE(err.find("received; stopping at the end of the frame"), std::string::npos);
    EXPECT_NE(err.find("stopped by signal"), std::string::npos);

    auto report = nlohmann::json::parse(game.out(), nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << game.out();
    EXPECT_EQ(report["stopped"], "signal");
    EXPECT_EQ(report["seed"], 11);
    ASSERT_GE(report["matches"].size(), 2u);
    int finished = 0;
    long long coins = 0;
    for (const auto& m : report["matches"])
      if (m["result"] != "unfinished") {
        // Only finished matches are summed, because the store is expected to hold nothing from the
        // one that was cut off.
        ++finished;
        coins += m["coins"].get<int>();
      }
    EXPECT_GE(finished, 1);
    // What was played is what was saved.
    bool opened = false;
    Progress saved = readProgress(dir.path(), &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(saved.playCount, finished);
    EXPECT_EQ(saved.worth, coins);
  }
}

// Twelve lives share one data directory, each killed with SIGKILL, which a process cannot catch,
// so no clean-up code helps the store.
TEST(AppLongRun, AGameKilledAtRandomMomentsNeverLosesWhatItSaved) {
  TempDir dir;
  // The fixed seed repeats the draws, but the real moments also scale with the measured firstSave.
  std::mt19937 random(2026);
  using Ms = std::chrono::milliseconds;
  // The first life runs to its first save; how long that took (this build's speed) spreads the later kills
  // over start-up, play and saving alike, half of them after a save of their own.
  Ms firstSave{0};
  Progress last;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      auto born = std::chrono::steady_clock::now();
      GameProcess game(with(kQuickMatches, {"--seconds", "100000", "--seed", std::to_string(round),
                                            "--data-dir", dir.path().string()}),
                       dir.path() / "out.txt", dir.path() / "err.txt");
      ASSERT_TRUE(game.started());
      if (round == 0) {
        ASSERT_TRUE(game.waitForLog("playCount:"));
        firstSave = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - born);
      } else if (round % 2 == 1) {
        // Past a save for sure, then anywhere in the next stretch of play and saving.
        ASSERT_TRUE(game.waitForLog("playCount:"));
        // If the first save took 800 ms, odd rounds die 0 to 800 ms after a save of their own.
        std::this_thread::sleep_for(Ms(std::uniform_int_distribution<long>(0, firstSave.count())(random)));
      } else {
        // With the same 800 ms, even rounds die 200 to 1600 ms after birth, so some end before
        // their first save. Counting from born includes the start-up time.
        auto life = std::uniform_int_distribution<long>(firstSave.count() / 4, firstSave.count() * 2)(random);
        std::this_thread::sleep_until(born + Ms(life));
      }
      game.signal(SIGKILL);
      // A negative result names the signal, which proves that the game was still running when it
      // was killed.
      EXPECT_EQ(game.wait(), -SIGKILL);
    }
    bool opened = false;
    Progress now = readProgress(dir.path(), &opened);
    EXPECT_TRUE(opened);
    // Equal is allowed, as a life that ended before its save adds nothing.
    EXPECT_GE(now.playCount, last.playCount);
    EXPECT_GE(now.worth, last.worth);
    for (int skin : last.unlocked)
      EXPECT_NE(std::find(now.unlocked.begin(), now.unlocked.end(), skin), now.unlocked.end());
    last = now;
  }
  // Round 0 and the six odd rounds each lived past a save.
  RecordProperty("saved_matches", last.playCount);
  EXPECT_GE(last.playCount, 7);
  EXPECT_GT(last.worth, 0);
}

TEST(AppLongRun, ARunWithoutASeedPicksOneLogsItAndThatSeedPlaysTheSameMatches) {
  // Two directories, so the repeat starts without the progress the first run saved.
  TempDir first, again;
  engine::LogCapture capture;
  nlohmann::json picked =
      runForReport(with(kQuickMatches, {"--matches", "2", "--data-dir", first.path().string()}));
  ASSERT_TRUE(picked["seed"].is_number_unsigned());
  std::string seed = std::to_string(picked["seed"].get<std::uint64_t>());
  EXPECT_TRUE(capture.contains("seed: " + seed));
  nlohmann::json repeat = runForReport(
      with(kQuickMatches, {"--matches", "2", "--seed", seed, "--data-dir", again.path().string()}));
  EXPECT_EQ(repeat["seed"], picked["seed"]);
  ASSERT_EQ(picked["matches"].size(), 2u);
  // Matches and frame count are compared, not the whole report, because it also holds measured
  // frame times that differ from run to run.
  EXPECT_EQ(repeat["matches"], picked["matches"]);
  EXPECT_EQ(repeat["frames"], picked["frames"]);
}

TEST(AppLongRun, TheReportSaysWhyTheRunStopped) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* stopped;
    const char* logged;
  };
  // Thirty seconds of game time are too few for one quick match, hence 0 of 50 in the expected
  // line.
  const Case cases[] = {
      {"all the matches asked for", with(kQuickMatches, {"--matches", "1"}), "matches", "stopped by matches"},
      {"the game-time limit before the matches", with(kQuickMatches, {"--matches", "50", "--seconds", "30"}),
       "time_limit", "stopped at the game-time limit of 30 s after 0 of 50 matches"},
      {"the seconds asked for", {"--headless", "--seconds", "0.5"}, "seconds", "stopped by seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    engine::LogCapture capture;
    // Starts at a value that is not success, so a code that was never filled in fails the check.
    int code = -1;
    nlohmann::json report =
        runForReport(with(c.args, {"--seed", "3", "--data-dir", dir.path().string()}), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(report["stopped"], c.stopped);
    EXPECT_TRUE(capture.contains(c.logged));
  }
}

TEST(AppLongRun, StoredProgressOutsideItsRangeIsBroughtInAndThePlayCountHoldsAtItsTop) {
  TempDir dir;
  {
    // The inner block closes this store before the app opens the same file.
    engine::Prefs prefs(dir.path() / "prefs.sqlite3");
    prefs.setInt("COIN_NUM", -40);
    prefs.setInt("PLAY_COUNT", 2147483647);
    ASSERT_TRUE(prefs.save());
  }
  engine::LogCapture capture;
  nlohmann::json report =
      runForReport(with(kQuickMatches, {"--matches", "1", "--seed", "3", "--data-dir", dir.path().string()}));
  EXPECT_EQ(capture.count("COIN_NUM = -40 is outside 0..2147483647; set to 0"), 1);
  ASSERT_EQ(report["matches"].size(), 1u);
  engine::Prefs prefs(dir.path() / "prefs.sqlite3");
  EXPECT_EQ(prefs.getInt("PLAY_COUNT"), 2147483647);
  // The balance counts up from the corrected 0; had -40 been kept, it would be 40 below the
  // match's coins.
  EXPECT_EQ(prefs.getInt("COIN_NUM"), report["matches"][0]["coins"].get<int>());
}
