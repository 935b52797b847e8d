/*
 * Runs the app in-process on whole command lines and compares exit codes, so a refusal counts the
 * same whether parsing or the run itself makes it. A table pairs values at the edge of a range
 * with values just outside it, and the accepted ones play a fraction of a second. Further tests
 * hold the data directory's lock while a run tries to use it, and check that the help text states
 * the limits the table relies on.
 */
#include <gtest/gtest.h>

#include "app/App.h"
#include "engine/core/DataDirLock.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {

/// What main does with a command line: 2 for one that does not parse, else the run's code.
int exitCode(std::vector<std::string> args) {
  // The text parse returns is an error message, so empty means accepted. Scene values are judged
  // later, inside run, which can also return 2; the result alone does not tell which of the two
  // refused.
  app::Options options;
  if (!options.parse(args).empty()) return 2;
  return app::App(options).run();
}

}  // namespace

TEST(AppCommandLine, BadCommandLinesAreClearErrorsWithExitCodeTwo) {
  testing_support::TempDir dir;
  std::string data = dir.path().string();
  // The parent directory is never created, so this path has a proper .png name and can fail only
  // for where it points.
  std::string missing = (dir.path() / "no such directory" / "shot.png").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
  };
  // Limits are bracketed from both sides where a range has two: enemyNum takes 6 but not 0 or 7,
  // and a frame of 0.16 s passes while 0.2 s does not. Keep both neighbours when a limit moves, or
  // a range that became too wide would go unnoticed.
  const Case cases[] = {
      {"a plain short run", {"--headless", "--seconds", "0.1"}, 0},
      {"enemyNum at its top", {"--headless", "--seconds", "0.1", "--set", "ActorManager.enemyNum=6"}, 0},
      {"no enemy team", {"--headless", "--seconds", "0.1", "--set", "ActorManager.enemyNum=0"}, 2},
      {"seven enemy teams", {"--headless", "--seconds", "0.1", "--set", "ActorManager.enemyNum=7"}, 2},
      {"a hundred thousand mobs",
       {"--headless", "--seconds", "0.1", "--set", "ActorManager.mobCount=100000"},
       2},
      {"no mobs", {"--headless", "--seconds", "0.1", "--set", "ActorManager.mobCount=0"}, 2},
      {"one mob", {"--headless", "--seconds", "0.1", "--set", "ActorManager.mobCount=1"}, 0},
      {"a sky mob interval of 1e-30",
       {"--headless", "--seconds", "0.1", "--set", "ActorManager.mobSpawnInterval=1e-30"},
       2},
      {"the shortest sky mob interval",
       {"--headless", "--seconds", "0.1", "--set", "ActorManager.mobSpawnInterval=0.02"},
       0},
      {"an infinite sky mob interval",
       {"--headless", "--seconds", "0.1", "--set", "ActorManager.mobSpawnInterval=inf"},
       2},
      {"a negative camera rise",
       {"--headless", "--seconds", "0.1", "--set", "ActorManager.distancePerMobCount=-1"},
       2},
      {"half an enemy team", {"--headless", "--seconds", "0.1", "--set", "ActorManager.enemyNum=3.5"}, 2},
      {"earned coins set by hand",
       {"--headless", "--seconds", "0.1", "--set", "ActorManager.crntEarnedCoinNum=2147483647"},
       2},
      {"kills set by hand", {"--headless", "--seconds", "0.1", "--set", "ActorManager.killCount=5"}, 2},
      {"a frame of 1e-45 s", {"--headless", "--seconds", "0.1", "--dt", "1e-45"}, 2},
      {"a frame of 1e-7 s", {"--headless", "--seconds", "0.1", "--dt", "1e-7"}, 2},
      {"a frame longer than physics follows", {"--headless", "--seconds", "0.5", "--dt", "0.2"}, 2},
      {"the longest frame", {"--headless", "--seconds", "0.5", "--dt", "0.16"}, 0},
      {"a frame time for a window", {"--seconds", "0.1", "--dt", "0.05"}, 2},
      {"a screenshot after the run", {"--headless", "--screenshot", "x.png", "--at", "1e9"}, 2},
      {"a recording without a file", {"--headless", "--seconds", "0.1", "--record-audio"}, 2},
      {"a recording that is no WAV", {"--headless", "--seconds", "0.1", "--record-audio", "run.mp3"}, 2},
      {"a recording into a missing directory",
       {"--headless", "--seconds", "0.1", "--record-audio",
        (dir.path() / "no such directory" / "a.wav").string()},
       2},
      {"a recording of a short run",
       {"--headless", "--seconds", "0.1", "--record-audio", (dir.path() / "a.wav").string()},
       0},
      {"a frame log without a file", {"--headless", "--seconds", "0.1", "--frame-log"}, 2},
      {"a frame log that is no CSV", {"--headless", "--seconds", "0.1", "--frame-log", "frames.txt"}, 2},
      {"a frame log into a missing directory",
       {"--headless", "--seconds", "0.1", "--frame-log",
        (dir.path() / "no such directory" / "f.csv").string()},
       2},
      {"a screenshot after --seconds",
       {"--headless", "--seconds", "2", "--screenshot", "x.png", "--at", "3"},
       2},
      {"--at without a screenshot", {"--headless", "--at", "3"}, 2},
      {"a screenshot into a missing directory", {"--headless", "--screenshot", missing, "--at", "0.1"}, 2},
      {"a screenshot onto a directory", {"--headless", "--screenshot", data, "--at", "0.1"}, 2},
      {"matches nobody starts", {"--headless", "--matches", "3"}, 2},
      {"no matches", {"--headless", "--autoplay", "--matches", "0"}, 2},
      {"negative seconds", {"--headless", "--seconds", "-1"}, 2},
      {"seconds that are not a number", {"--headless", "--seconds", "nan"}, 2},
      {"a negative seed", {"--headless", "--seconds", "0.1", "--seed", "-1"}, 2},
      {"an unknown option", {"--headless", "--fast"}, 2},
  };
  // The cases share one data directory and run one after another, so each run has to let go of its
  // lock: a lock left behind would turn the next expected 0 into a 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    // Added at the end, so in a case that stops at an option without its value, the next word is
    // --data-dir and not the end of the line.
    args.insert(args.end(), {"--data-dir", data});
    EXPECT_EQ(exitCode(args), c.code);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

TEST(AppCommandLine, ASecondProcessOnTheDataDirectoryExitsWithCodeTwoAndTouchesNothing) {
  testing_support::TempDir dir;
  // Plays the part of the other process. It lives to the end of the test, so the directory stays
  // locked through the run and the checks after it.
  engine::DataDirLock first(dir.path());
  ASSERT_TRUE(first.held());
  EXPECT_EQ(exitCode({"--headless", "--autoplay", "--seconds", "5", "--data-dir", dir.path().string()}), 2);
  // Neither the store nor the log file may appear: the refusal has to come before either is
  // created.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.sqlite3"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "cubeswarm.log"));
}

TEST(AppCommandLine, HelpNamesTheGameTimeLimitAndTheRangeOfEachSceneValue) {
  std::string help = app::Options::usage();
  for (const char* text : {"3600 s with --matches", "ActorManager.enemyNum: a whole number from 1 to 6",
                           "ActorManager.mobSpawnInterval: a number from 0.02 to 60", "0.001 to 0.16"})
    EXPECT_NE(help.find(text), std::string::npos) << text;
  // A value the table shows to be refused by --set must not be offered in the help.
  EXPECT_EQ(help.find("crntEarnedCoinNum"), std::string::npos);
}
