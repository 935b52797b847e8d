#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "support/TempDir.h"

using engine::Prefs;
using testing_support::TempDir;

TEST(Prefs, ValuesPersistAcrossReopenOnlyAfterSave) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  {
    Prefs p(file);
    EXPECT_EQ(p.getInt("COIN_NUM", 5), 5);
    EXPECT_FALSE(p.hasKey("COIN_NUM"));
    p.setInt("COIN_NUM", 1200);
    p.setInt("weird ' key; DROP TABLE prefs; --", 3);
    EXPECT_TRUE(p.hasKey("COIN_NUM"));
    EXPECT_TRUE(p.save());
    p.setInt("UNSAVED", 1);
  }
  Prefs p(file);
  EXPECT_EQ(p.getInt("COIN_NUM"), 1200);
  EXPECT_EQ(p.getInt("weird ' key; DROP TABLE prefs; --"), 3);
  EXPECT_FALSE(p.hasKey("UNSAVED"));
  p.deleteKey("COIN_NUM");
  EXPECT_TRUE(p.save());
  EXPECT_FALSE(Prefs(file).hasKey("COIN_NUM"));
}

TEST(Prefs, WhatSaveReturnedSurvivesAKillTheNextInstant) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFd[0]);
    Prefs p(file);
    for (int round = 0;; ++round) {
      for (int k = 0; k < 50; ++k) p.setInt("key" + std::to_string(k), round);
      if (!p.save()) _exit(3);
      // Tell the parent which round is on disk, then go on writing the next one until killed.
      if (write(pipeFd[1], &round, sizeof round) != sizeof round) _exit(4);
    }
  }
  close(pipeFd[1]);
  int round = -1, latest = -1;
  for (int i = 0; i < 5; ++i)
    if (read(pipeFd[0], &round, sizeof round) == sizeof round) latest = round;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipeFd[0]);
  ASSERT_GE(latest, 0);

  Prefs p(file);
  EXPECT_TRUE(p.movedAside().empty());
  int first = p.getInt("key0", -1);
  EXPECT_GE(first, latest);
  // One transaction per save: all 50 keys come from the same round.
  for (int k = 0; k < 50; ++k) EXPECT_EQ(p.getInt("key" + std::to_string(k), -1), first) << k;
}

TEST(Prefs, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  {
    std::ofstream out(file, std::ios::binary);
    out << "this is not an sqlite database, but it is somebody's progress";
    for (int i = 0; i < 200; ++i) out << char(i);
  }
  engine::LogCapture capture;
  Prefs p(file);
  EXPECT_TRUE(capture.contains("not a valid store"));
  ASSERT_FALSE(p.movedAside().empty());
  EXPECT_TRUE(std::filesystem::exists(p.movedAside()));
  std::ifstream kept(p.movedAside(), std::ios::binary);
  std::string head(14, '\0');
  kept.read(head.data(), 14);
  EXPECT_EQ(head, "this is not an");
  EXPECT_EQ(p.getInt("COIN_NUM", 0), 0);
  p.setInt("COIN_NUM", 9);
  EXPECT_TRUE(p.save());
  EXPECT_EQ(Prefs(file).getInt("COIN_NUM"), 9);

  // A second corruption never overwrites the first one moved aside.
  auto firstAside = p.movedAside();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "garbage again................................................................";
  }
  Prefs again(file);
  ASSERT_FALSE(again.movedAside().empty());
  EXPECT_NE(again.movedAside(), firstAside);
  EXPECT_TRUE(std::filesystem::exists(firstAside));
}
