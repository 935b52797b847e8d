#include <gtest/gtest.h>

#include <cstdio>

#include "app/App.h"
#include "engine/core/Prefs.h"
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
