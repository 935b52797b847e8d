#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

#include "app/App.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "nlohmann/json.hpp"
#include "support/TempDir.h"

namespace {

int run(const std::vector<std::string>& args, const testing_support::TempDir& dir) {
  app::Options options;
  std::vector<std::string> all = args;
  all.insert(all.end(), {"--headless", "--seed", "5", "--data-dir", dir.path().string()});
  EXPECT_EQ(options.parse(all), "");
  return app::App(options).run();
}

}  // namespace

TEST(AppRun, BadSceneValuesAreAClearErrorWithExitCodeTwo) {
  testing_support::TempDir dir;
  struct Case {
    const char* set;
    int code;
  };
  for (Case c : {Case{"ActorManager.mobCount=40", 0}, Case{"ActorManager.EnemyCreateMode=false", 0},
                 Case{"GameManager.GameEndFlag=true", 0}, Case{"ActorManager.mobCount=lots", 2},
                 Case{"ActorManager.mobCount=4.5", 2}, Case{"ActorManager.noSuchField=1", 2},
                 Case{"Nobody.mobCount=1", 2}, Case{"GameManager.GameEndFlag=maybe", 2},
                 Case{"ActorManager.mobSpawnInterval=0.25", 0}}) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(run({"--set", c.set, "--seconds", "0.1"}, dir), c.code);
  }
}

TEST(AppRun, AutoplayPlaysWholeMatchesAndCountsThem) {
  testing_support::TempDir dir;
  // Small, quick matches: two enemies, and the walls do the rest if the bot survives.
  ASSERT_EQ(run({"--autoplay", "--matches", "1", "--seconds", "400", "--set", "ActorManager.enemyNum=2",
                 "--dt", "0.05"},
                dir),
            0);
  engine::Prefs prefs(dir.path() / "prefs.sqlite3");
  EXPECT_GE(prefs.getInt("PLAY_COUNT", 0), 1);
}

TEST(AppRun, ReportListsEachMatchWithFrameTimes) {
  testing_support::TempDir dir;
  testing::internal::CaptureStdout();
  int code = run({"--autoplay", "--seconds", "6", "--report", "json"}, dir);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0);
  auto report = nlohmann::json::parse(out);
  EXPECT_EQ(report["seed"], 5);
  EXPECT_GT(report["frames"].get<int>(), 300);
  for (const char* k : {"median", "p99", "max"}) EXPECT_GT(report["frame_ms"][k].get<double>(), 0.0) << k;
  ASSERT_EQ(report["matches"].size(), 1u);
  const auto& m = report["matches"][0];
  EXPECT_EQ(m["result"], "unfinished");
  EXPECT_EQ(m["teams"], 7);
  EXPECT_GT(m["mobs_at_start"].get<int>(), 200);
  EXPECT_EQ(m["final_team_sizes"].size(), 7u);
  EXPECT_GT(m["player_distance"].get<double>(), 1.0);  // the bot steered
  EXPECT_GT(m["duration"].get<double>(), 4.0);
  EXPECT_GE(m["max_team_size"].get<int>(), m["final_team_sizes"][0].get<int>());
}

TEST(AppRun, ReportedCoinsAreWhatTheStoreBankedAndKillsNeverOutnumberTheEnemies) {
  testing_support::TempDir dir;
  // Seed 13's second match once ended with seven kills against six enemy teams, and coins earned behind
  // its loss panel were reported but never banked.
  app::Options options;
  ASSERT_EQ(options.parse({"--headless", "--autoplay", "--matches", "2", "--report", "json", "--seed", "13",
                           "--data-dir", dir.path().string()}),
            "");
  testing::internal::CaptureStdout();
  int code = app::App(options).run();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0);
  auto report = nlohmann::json::parse(out);
  ASSERT_EQ(report["matches"].size(), 2u);
  int coins = 0;
  for (const auto& m : report["matches"]) {
    SCOPED_TRACE(m.dump());
    EXPECT_NE(m["result"], "unfinished");
    EXPECT_EQ(m["teams"], 7);
    EXPECT_LE(m["kills"].get<int>(), 6);
    coins += m["coins"].get<int>();
  }
  engine::Prefs prefs(dir.path() / "prefs.sqlite3");
  EXPECT_EQ(prefs.getInt("PLAY_COUNT", 0), 2);
  EXPECT_EQ(prefs.getInt("COIN_NUM", 0), coins);  // no draws in autoplay: the balance is all that was banked
}

TEST(AppRun, SceneOptionPicksTheSceneAndAnUnknownOneIsExitCodeTwo) {
  testing_support::TempDir dir;
  struct Case {
    const char* scene;
    int code;
  };
  for (Case c : {Case{"Main", 0}, Case{"Prototype", 0}, Case{"Nowhere", 2}, Case{"prototype", 2}}) {
    SCOPED_TRACE(c.scene);
    EXPECT_EQ(run({"--scene", c.scene, "--seconds", "1"}, dir), c.code);
  }
  app::Options options;
  EXPECT_EQ(options.parse({"--scene"}), "--scene needs a name (Main, Prototype)");
  EXPECT_EQ(options.scene, "Main") << "the game unless told otherwise";
}

TEST(AppRun, EachScreenLogsItsNameAndTheTraceAddsItsButtonPlaces) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    std::vector<std::string> lines;  // regular expressions, in order
  };
  // Headless, the places are the phone screen's pixels counted from the top.
  const std::string place = "=\\d+,\\d+,\\d+,\\d+";
  for (const Case& c : {
           Case{"without the trace", {}, {"screen: title", "screen: match"}},
           Case{"with the trace",
                {"--trace"},
                {"screen: title", "buttons title: start" + place + " skins" + place, "screen: match",
                 "buttons match: stick" + place}},
       }) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    engine::LogCapture log;
    std::vector<std::string> args = {"--autoplay", "--seconds", "4", "--dt", "0.05"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(run(args, dir), 0);
    std::vector<std::string> seen;
    for (const engine::LogLine& l : log.lines())
      if (l.text.starts_with("screen: ") || l.text.starts_with("buttons ")) seen.push_back(l.text);
    ASSERT_EQ(seen.size(), c.lines.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
      EXPECT_TRUE(std::regex_match(seen[i], std::regex(c.lines[i]))) << seen[i];
  }
}

TEST(AppRun, HeadlessRunsOpenNoAudioDeviceAndARecordingRepeats) {
  testing_support::TempDir dir;
  int before = engine::Audio::deviceOpenAttempts();
  ASSERT_EQ(run({"--autoplay", "--seconds", "3"}, dir), 0);
  EXPECT_EQ(engine::Audio::deviceOpenAttempts(), before);

  // The same seed and frame time give the same sound, sample for sample.
  std::string first = (dir.path() / "first.wav").string(), second = (dir.path() / "second.wav").string();
  testing_support::TempDir other;
  ASSERT_EQ(run({"--autoplay", "--seconds", "3", "--record-audio", first}, dir), 0);
  ASSERT_EQ(run({"--autoplay", "--seconds", "3", "--record-audio", second}, other), 0);
  EXPECT_EQ(engine::Audio::deviceOpenAttempts(), before);
  auto read = [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string a = read(first);
  // 3 s of 16-bit mono at 44100 Hz after a 44-byte header.
  EXPECT_EQ(a.size(), 44u + 264600u);
  EXPECT_EQ(a, read(second));
  EXPECT_NE(a.find_first_not_of('\0', 44), std::string::npos);
}

// A seed gives one match: these runs' results are pinned so that work on the engine's speed (the
// broadphase, culling, screenshots) shows at once if it changed any. Game rules that draw on the random
// generator change them too (each title's badge check draws once): such a change re-takes them. Whole matches
// at the default scale; at 2000 mobs a whole match of seed 2 and the first 40 s of seed 1 (recruiting,
// fights, thousands of cubes in teams).
struct PinnedRun {
  const char* name;
  int seed;
  int mobs;             // 0: the scene's own count
  const char* seconds;  // null: until the first match ends
  int frames;
  const char* result;
  int coins, kills;
  std::vector<int> finalTeamSizes;
  friend void PrintTo(const PinnedRun& c, std::ostream* os) { *os << c.name; }
};

class AppRunPinned : public ::testing::TestWithParam<PinnedRun> {};

TEST_P(AppRunPinned, SameSeedSameMatch) {
  const PinnedRun& c = GetParam();
  testing_support::TempDir dir;
  std::vector<std::string> args = {"--headless", "--autoplay",        "--seed",   std::to_string(c.seed),
                                   "--data-dir", dir.path().string(), "--report", "json"};
  if (c.seconds)
    args.insert(args.end(), {"--seconds", c.seconds});
  else
    args.insert(args.end(), {"--matches", "1"});
  if (c.mobs) args.insert(args.end(), {"--set", "ActorManager.mobCount=" + std::to_string(c.mobs)});
  app::Options options;
  ASSERT_EQ(options.parse(args), "");
  testing::internal::CaptureStdout();
  int code = app::App(options).run();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0);
  auto report = nlohmann::json::parse(out);
  EXPECT_EQ(report["frames"].get<int>(), c.frames);
  ASSERT_EQ(report["matches"].size(), 1u);
  const auto& m = report["matches"][0];
  EXPECT_EQ(m["result"], c.result);
  EXPECT_EQ(m["coins"].get<int>(), c.coins);
  EXPECT_EQ(m["kills"].get<int>(), c.kills);
  EXPECT_EQ(m["final_team_sizes"].get<std::vector<int>>(), c.finalTeamSizes);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, AppRunPinned,
    ::testing::Values(
        PinnedRun{"Default1", 1, 0, nullptr, 7050, "loss", 255, 5, {38, 0, 0, 0, 43, 0, 0}},
        PinnedRun{"Default2", 2, 0, nullptr, 7208, "loss", 260, 5, {18, 0, 0, 0, 0, 0, 36}},
        PinnedRun{"Default3", 3, 0, nullptr, 7780, "loss", 236, 4, {22, 0, 0, 0, 6, 15, 0}},
        PinnedRun{
            "Mobs2000Seed1", 1, 2000, "40", 2400, "unfinished", 39, 0, {351, 23, 143, 106, 105, 148, 120}},
        PinnedRun{"Mobs2000Seed2", 2, 2000, nullptr, 5848, "loss", 776, 4, {247, 402, 0, 0, 0, 0, 238}}),
    [](const auto& info) { return std::string(info.param.name); });
