/*
 * Checks that a batch holds back saves until the outermost one ends, then writes them as one.
 * Opening a second store on the same file shows what is on disk, apart from the values the first
 * store holds in memory.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "support/TempDir.h"

using engine::Prefs;
using testing_support::TempDir;

TEST(PrefsBatch, SavesUnderABatchReachTheFileTogetherWhenTheOutermostEnds) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  Prefs p(file);
  p.setInt("COIN_NUM", 1200);
  ASSERT_TRUE(p.save());
  {
    Prefs::Batch outer(p);
    p.setInt("SKIN_3_UNLOCKED", 1);
    EXPECT_FALSE(p.save());  // not written yet, and it does not claim so
    {
      Prefs::Batch inner(p);
      p.setInt("COIN_NUM", 650);
      // Ending the inner batch must not write, or the disk check below would find 650 coins
      // instead of 1200.
      EXPECT_FALSE(p.save());
    }
    p.setInt("CURRENT_PLAYER_SKIN", 3);
    p.save();
    // What the process reads is already the new state; the file still holds the old one.
    EXPECT_EQ(p.getInt("COIN_NUM"), 650);
    Prefs disk(file);
    EXPECT_EQ(disk.getInt("COIN_NUM"), 1200);
    EXPECT_FALSE(disk.hasKey("SKIN_3_UNLOCKED"));
    EXPECT_FALSE(disk.hasKey("CURRENT_PLAYER_SKIN"));
  }
  Prefs disk(file);
  EXPECT_EQ(disk.getInt("COIN_NUM"), 650);
  EXPECT_EQ(disk.getInt("SKIN_3_UNLOCKED"), 1);
  EXPECT_EQ(disk.getInt("CURRENT_PLAYER_SKIN"), 3);
}

TEST(PrefsBatch, ABatchWithoutASaveRequestWritesNothing) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  Prefs p(file);
  {
    Prefs::Batch batch(p);
    p.setInt("UNSAVED", 1);
  }
  EXPECT_FALSE(Prefs(file).hasKey("UNSAVED"));
  // The value stayed in memory when the batch ended, so an ordinary save still writes it.
  EXPECT_TRUE(p.save());
  EXPECT_EQ(Prefs(file).getInt("UNSAVED"), 1);
}
