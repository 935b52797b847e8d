/*
 * Drives the app in-process with command-line arguments and checks its run tools: one-off
 * commands, the JSON report and the timeline picture. Arguments pass through Options::parse, which
 * answers with an error text that is empty on success, and an App built from those options then
 * runs to an exit code. The report is read from captured standard output, but the timeline is read
 * from the App after the run, so tests that inspect it keep the App in a variable. The exit codes
 * expected are 0 for success, 1 for a timeline without a match and 2 for a command whose target
 * never came.
 */
#include <gtest/gtest.h>

#include "app/App.h"
#include "app/TimelineChart.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "nlohmann/json.hpp"
#include "support/TempDir.h"

namespace {

// Adds what these runs share: a fixed seed, so that the expected counts hold on each run, and a
// data directory inside the test's own TempDir, so that no stored progress leaks in from
// elsewhere. The TempDir must outlive the run.
std::vector<std::string> withRunArgs(std::vector<std::string> args, const testing_support::TempDir& dir) {
  args.insert(args.end(), {"--headless", "--seed", "5", "--data-dir", dir.path().string()});
  return args;
}

/// Runs the app; the report it printed, or null when it printed none.
nlohmann::json runForReport(app::App& app, int& code) {
  // The capture has to end before parsing, and empty output must not reach json::parse, which
  // throws on it. The null value returned instead still works in the callers: indexing a non-const
  // null with "matches" gives another null, whose size is 0.
  testing::internal::CaptureStdout();
  code = app.run();
  std::string out = testing::internal::GetCapturedStdout();
  return out.empty() ? nlohmann::json() : nlohmann::json::parse(out);
}

// Compares each channel with a tolerance of 0.02, about five steps of an 8-bit channel, because
// colours read back from a PNG have been rounded. Alpha is ignored.
bool near(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

}  // namespace

TEST(AppTools, ACommandNameIsCheckedOnTheCommandLine) {
  struct Case {
    const char* command;
    const char* error;  // empty: accepted
  };
  // The names are case-sensitive and must match in full: "speed0" fails where "Speed0" passes. A
  // trailing @ is refused because it promises an object name and gives none.
  for (Case c : {Case{"Speed0", ""}, Case{"removeAllChild@Enemy3", ""}, Case{"resetInspector", ""},
                 Case{"speed0", "unknown command"}, Case{"removeAllChildren", "unknown command"},
                 Case{"Speed1@", "no object after @"}}) {
    SCOPED_TRACE(c.command);
    app::Options options;
    std::string err = options.parse({"--command", c.command});
    if (*c.error)
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
  }
  app::Options options;
  // The option as the last argument has no value to take, which is an error too.
  EXPECT_NE(options.parse({"--command"}), "");
  EXPECT_NE(app::Options::usage().find("--command NAME[@OBJ]"), std::string::npos);
}

TEST(AppTools, ACommandRunsOnceInTheFirstFrameItsTargetExistsAndOneWhoseTargetNeverCameFailsTheRun) {
  struct Case {
    std::vector<std::string> args;
    int code;
    int matches;  // in the report
  };
  // The exit code depends on the target, not on whether a match was played: a frozen clock gives
  // no match and still 0, because Speed0 itself ran. The last two cases end with 2 because their
  // target is absent for the whole second.
  const std::vector<Case> cases = {
      // The clock frozen from the first frame: the bot never gets to press start.
      {{"--autoplay", "--command", "Speed0", "--seconds", "4"}, 0, 0},
      {{"--autoplay", "--command", "Speed1", "--seconds", "4"}, 0, 1},
      // The player's team exists once the bot has started a match.
      {{"--autoplay", "--command", "removeAllChild", "--seconds", "4"}, 0, 1},
      // Without a match there is no player's team, nor an object of that name.
      {{"--command", "removeAllChild", "--seconds", "1"}, 2, 0},
      {{"--autoplay", "--command", "Speed0@Nobody", "--seconds", "1"}, 2, 0},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    testing_support::TempDir dir;
    std::vector<std::string> args = withRunArgs(c.args, dir);
    args.insert(args.end(), {"--report", "json"});
    app::Options options;
    ASSERT_EQ(options.parse(args), "");
    app::App app(options);
    // Has to exist before the run, since the number of "command: " lines is what shows that the
    // command ran once and was not repeated in later frames.
    engine::LogCapture log;
    int code = -1;
    nlohmann::json report = runForReport(app, code);
    EXPECT_EQ(code, c.code);
    // A failed run is expected to show no matches, which also holds when it printed no report at
    // all.
    EXPECT_EQ(report["matches"].size(), std::size_t(c.matches));
    EXPECT_EQ(log.count("command: "), c.code == 0 ? 1 : 0);
  }
}

TEST(AppTools, RemoveAllChildOnTheCommandLineLeavesThePlayerAloneAtTheStart) {
  testing_support::TempDir dir;
  app::Options options;
  // The 3.2 seconds leave a fifth of a second after the match starts, enough for the sample before
  // the command and the one after it.
  ASSERT_EQ(options.parse(withRunArgs({"--autoplay", "--command", "removeAllChild", "--seconds", "3.2",
                                       "--timeline", (dir.path() / "t.png").string()},
                                      dir)),
            "");
  app::App app(options);
  ASSERT_EQ(app.run(), 0);
  ASSERT_EQ(app.timeline().size(), 1u);
  // The bot starts the match at three seconds; the command empties the team in the frame after.
  const auto& samples = app.timeline()[0].samples;
  // Guards the read of samples[1] below; index 0 of sizes is the player's team, which goes from 2
  // to 0 between the two samples.
  ASSERT_GE(samples.size(), 2u);
  EXPECT_EQ(samples.front().sizes[0], 2);
  EXPECT_EQ(samples[1].sizes[0], 0);
}

// Compares three views of the same run: the JSON report, the recorded timeline and the series made
// for drawing. The picture is then checked for size and colours.
TEST(AppTools, TheTimelinePlotsTheReportsFinalSizesKillsAndEndOfEveryMatch) {
  testing_support::TempDir dir;
  std::filesystem::path png = dir.path() / "timeline.png";
  app::Options options;
  ASSERT_EQ(
      options.parse(withRunArgs({"--autoplay", "--matches", "2", "--dt", "0.05", "--set",
                                 "ActorManager.enemyNum=2", "--report", "json", "--timeline", png.string()},
                                dir)),
      "");
  app::App app(options);
  int code = -1;
  nlohmann::json report = runForReport(app, code);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(report["matches"].size(), 2u);
  ASSERT_EQ(app.timeline().size(), 2u);

  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("match " + std::to_string(i + 1));
    const auto& m = report["matches"][i];
    const app::TimelineRecorder::Match& drawn = app.timeline()[i];
    std::vector<app::TimelineChart::Series> series = app::TimelineChart::teamSeries(drawn);
    // One series for the player and one for each of the two enemies set by enemyNum; enemies are
    // numbered from zero, so the last is Enemy1.
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].name, "Player");
    EXPECT_EQ(series[2].name, "Enemy1");
    std::vector<int> plottedAtEnd;
    for (const auto& s : series) {
      // The last point of each series has to carry the final team size, and the series order has
      // to be that of final_team_sizes, since the two lists are compared whole.
      plottedAtEnd.push_back(int(s.points.back().y));
      EXPECT_FLOAT_EQ(s.points.back().x, m["duration"].get<float>());
      // One step of --dt 0.05 is the latest a line may begin.
      EXPECT_LE(s.points.front().x, 0.05f);  // from the match's first frame
    }
    EXPECT_EQ(plottedAtEnd, m["final_team_sizes"].get<std::vector<int>>());
    EXPECT_EQ(int(drawn.kills.size()), m["kills"].get<int>());
    EXPECT_EQ(drawn.result, m["result"].get<std::string>());
    EXPECT_FLOAT_EQ(drawn.end, m["duration"].get<float>());
    // A match starts with the player's template team on full-size walls.
    EXPECT_EQ(drawn.samples.front().sizes[0], 2);
    EXPECT_EQ(drawn.samples.front().wallHalfSize, 50.0f);
  }

  engine::Bitmap image = engine::Bitmap::loadPng(png);
  ASSERT_EQ(image.width, 1400);
  // Each match gets a chart 540 pixels high, stacked in one picture, so two matches make 1080.
  ASSERT_EQ(image.height, 2 * 540);
  // Every team's colour is in the picture: its line and its legend entry.
  for (const auto& s : app::TimelineChart::teamSeries(app.timeline()[0])) {
    SCOPED_TRACE(s.name);
    // Samples every second pixel both ways, a quarter of the picture, to keep the loop short. More
    // than 100 hits are required, so a few stray pixels of a similar colour do not pass for a
    // line.
    int found = 0;
    for (int y = 0; y < image.height; y += 2)
      for (int x = 0; x < image.width; x += 2) found += near(image.pixel(x, y), s.color);
    EXPECT_GT(found, 100);
  }
}

TEST(AppTools, ATimelineOfARunWithoutAMatchIsAnError) {
  testing_support::TempDir dir;
  app::Options options;
  ASSERT_EQ(
      options.parse(withRunArgs({"--seconds", "0.5", "--timeline", (dir.path() / "t.png").string()}, dir)),
      "");
  // Half a second without the bot starts no match, so there is nothing to draw: the run fails and
  // leaves no picture file behind.
  EXPECT_EQ(app::App(options).run(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "t.png"));
}
