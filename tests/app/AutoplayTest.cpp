/*
 * Seeds a preferences store with coins, lets the bot play one match through the app, and checks
 * the draws in the report against what the store holds afterwards. Store and app meet only through
 * prefs.sqlite3 in the temporary directory, so the order is write, run, reopen.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "app/App.h"
#include "engine/core/Prefs.h"
#include "nlohmann/json.hpp"
#include "support/TempDir.h"

TEST(Autoplay, SpendsAPresetBalanceOnTwoDrawsBeforeItsMatch) {
  testing_support::TempDir dir;
  {
    // Lives in its own scope so that the store is closed before the app opens the same file.
    engine::Prefs preset(dir.path() / "prefs.sqlite3");
    preset.setInt("COIN_NUM", 1200);
    ASSERT_TRUE(preset.save());
  }
  app::Options options;
  ASSERT_EQ(options.parse({"--headless", "--autoplay", "--seed", "5", "--matches", "1", "--seconds", "400",
                           "--set", "ActorManager.enemyNum=2", "--dt", "0.05", "--report", "json",
                           "--data-dir", dir.path().string()}),
            "");
  testing::internal::CaptureStdout();
  int code = app::App(options).run();
  auto report = nlohmann::json::parse(testing::internal::GetCapturedStdout());
  ASSERT_EQ(code, 0);

  ASSERT_EQ(report["matches"].size(), 1u);
  // An unfinished match would leave the coins below without a final value to compare.
  ASSERT_NE(report["matches"][0]["result"], "unfinished");
  int earned = report["matches"][0]["coins"].get<int>();
  const auto& draws = report["draws"];
  ASSERT_EQ(draws.size(), 2u);
  // Each draw costs 550: 1200 becomes 650, then 100. The match's coins are not in these balances,
  // which shows that both draws came before it was paid out.
  EXPECT_EQ(draws[0]["balance"], 650);
  EXPECT_EQ(draws[1]["balance"], 100);
  int first = draws[0]["skin"].get<int>(), second = draws[1]["skin"].get<int>();
  EXPECT_NE(first, second);

  engine::Prefs store(dir.path() / "prefs.sqlite3");
  // The default of -1 tells a missing key from a stored 0. The balance is what the draws left,
  // 100, plus the match's coins.
  EXPECT_EQ(store.getInt("COIN_NUM", -1), 1200 + earned - 1100);
  // The skin drawn last is the one in use.
  EXPECT_EQ(store.getInt("CURRENT_PLAYER_SKIN", -1), second);
  int unlocked = 0;
  for (int i = 0; i < 24; ++i) unlocked += store.getInt("SKIN_" + std::to_string(i) + "_UNLOCKED", 0);
  // The two drawn skins and one that needed no draw.
  EXPECT_EQ(unlocked, 3);
  EXPECT_EQ(store.getInt("SKIN_" + std::to_string(first) + "_UNLOCKED", 0), 1);
  EXPECT_EQ(store.getInt("SKIN_" + std::to_string(second) + "_UNLOCKED", 0), 1);
}
