/*
 * Checks what the match recorder writes to the log: stored progress at start, the result of a
 * match, and periodic position traces. The first test runs the whole app twice on one data
 * directory; the others put the recorder into a game fixture and step the clock by hand. In both,
 * a LogCapture collects the lines, and its place in the test decides which lines count.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/App.h"
#include "app/MatchRecorder.h"
#include "engine/core/Log.h"
#include "game/GameFixture.h"
#include "game/actors/ActorBase.h"
#include "game/actors/EnemyController.h"
#include "game/prototype/GameManager.h"
#include "support/TempDir.h"

namespace {

// Filters by the start of the text alone and keeps the order of logging; the level of a line is
// not looked at.
std::vector<std::string> infoLines(const engine::LogCapture& log, const std::string& prefix) {
  std::vector<std::string> out;
  for (const engine::LogLine& l : log.lines())
    if (l.text.starts_with(prefix)) out.push_back(l.text);
  return out;
}

int run(std::vector<std::string> args, const testing_support::TempDir& dir) {
  args.insert(args.end(), {"--headless", "--seed", "7", "--data-dir", dir.path().string()});
  app::Options options;
  // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
  // returns int. After a parse error the run still goes ahead.
  EXPECT_EQ(options.parse(args), "");
  return app::App(options).run();
}

}  // namespace

TEST(MatchRecorder, StoredProgressAtStartShowsWhatTheLastRunBanked) {
  testing_support::TempDir dir;
  engine::LogCapture first;
  ASSERT_EQ(run({"--autoplay", "--matches", "1", "--seconds", "400", "--dt", "0.05", "--set",
                 "ActorManager.enemyNum=1"},
                dir),
            0);
  EXPECT_EQ(infoLines(first, "stored progress:"),
            std::vector<std::string>{"stored progress: 0 coins, skin 0"});
  std::smatch m;
  std::vector<std::string> ends = infoLines(first, "match 1 ");
  ASSERT_FALSE(ends.empty());
  // The match results hold iterators into this string, so it has to stay alive and unchanged until
  // m[2] is read for the last time, after the second run.
  std::string end = ends.back();
  ASSERT_TRUE(std::regex_search(end, m, std::regex("^match 1 (win|loss): rank \\d+, (\\d+) coins"))) << end;
  // Without coins the second run would log the same line as a fresh directory, and the comparison
  // would prove nothing.
  ASSERT_GT(std::stoi(m[2]), 0) << end;

  engine::LogCapture second;
  // Uses the same directory as the first run, and is too short to earn coins of its own.
  ASSERT_EQ(run({"--seconds", "0.1"}, dir), 0);
  EXPECT_EQ(infoLines(second, "stored progress:"),
            std::vector<std::string>{"stored progress: " + m[2].str() + " coins, skin 0"});
}

TEST(MatchRecorder, PlayerTraceLogsThePositionOncePerSecondOfMatchTime) {
  struct Case {
    const char* name;
    double every;
    std::size_t lines;
  };
  // The first line comes at match time 0, so 3.5 seconds give lines at 0, 1, 2 and 3 for an
  // interval of one second, and at 0 and 2 for two. An interval of 0 turns the trace off.
  for (Case c : {Case{"off by default", 0.0, 0}, Case{"every second", 1.0, 4}, Case{"every two", 2.0, 2}}) {
    SCOPED_TRACE(c.name);
    testing_support::GameFixture fx;
    game::GameManager::instance->GameEndFlag = true;  // nothing ends the match early
    auto& recorder = fx.object("RunTools").addComponent<app::MatchRecorder>();
    recorder.tracePlayerEvery = c.every;
    engine::LogCapture log;
    fx.step(2.0);  // the title: no match, no trace
    EXPECT_TRUE(infoLines(log, "player at").empty());
    fx.am().startGame();
    fx.step(3.5);
    std::vector<std::string> lines = infoLines(log, "player at");
    EXPECT_EQ(lines.size(), c.lines);
    // No finger down: the team stays on its spawn point, at the arena's centre.
    for (const std::string& l : lines) EXPECT_TRUE(l.starts_with("player at 0.00, 0.00 (team of ")) << l;
  }
}

TEST(MatchRecorder, EnemyTraceFollowsThePlayerLineWithEachEnemyStillInTheMatch) {
  struct Case {
    const char* name;
    bool enemies;
    std::vector<std::string> lines;  // one trace, each line's start
  };
  // The order is part of the check: the player first, then the enemies by index. The two numbers
  // are x and z, so a place of (12.5, 0, -7.25) reads "12.50, -7.25".
  for (const Case& c : {
           Case{"the player only", false, {"player at 0.00, 0.00 (team of "}},
           Case{"with the enemies",
                true,
                {"player at 0.00, 0.00 (team of ", "Enemy0 at 12.50, -7.25 (team of ",
                 "Enemy1 at -3.00, 20.00 (team of "}},
       }) {
    SCOPED_TRACE(c.name);
    testing_support::GameFixture fx;
    game::GameManager::instance->GameEndFlag = true;  // nothing ends the match early
    fx.am().enemyNum = 2;
    auto& recorder = fx.object("RunTools").addComponent<app::MatchRecorder>();
    recorder.tracePlayerEvery = 1.0;
    recorder.traceEnemies = c.enemies;
    fx.am().startGame();
    // Held where the test puts them.
    const engine::Vec3 places[] = {{12.5f, 0.0f, -7.25f}, {-3.0f, 0.0f, 20.0f}};
    for (int i = 0; i < 2; ++i) {
      // The controller is switched off before the enemy is placed, or it could move the team away
      // from the expected position.
      fx.am().enemyController[i]->isActive = false;
      fx.am().enemyActor[i]->transform().setPosition(places[i]);
    }
    // Opened after the match has started, so that just the lines of the following frames are
    // counted. Half a second at an interval of one holds a single trace, the one at time 0.
    engine::LogCapture log;
    fx.step(0.5);
    std::vector<std::string> lines;
    for (const engine::LogLine& l : log.lines())
      if (l.text.find(" at ") != std::string::npos) lines.push_back(l.text);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(c.lines[i])) << lines[i];

    // A team whose master is gone is out of the match, and out of the trace.
    fx.engine.destroy(*fx.am().enemyActor[1]->master);
    // A fresh capture keeps the first trace out. Match time goes from 0.5 to 1.5 here, which again
    // holds one trace, at 1.
    engine::LogCapture later;
    fx.step(1.0);
    lines.clear();
    for (const engine::LogLine& l : later.lines())
      if (l.text.starts_with("Enemy")) lines.push_back(l.text);
    ASSERT_EQ(lines.size(), c.enemies ? 1u : 0u);
    if (c.enemies) {
      EXPECT_TRUE(lines[0].starts_with("Enemy0 at 12.50, -7.25 (team of ")) << lines[0];
    }
  }
}
