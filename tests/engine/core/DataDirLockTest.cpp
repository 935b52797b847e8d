/*
 * Checks that a data directory has one holder at a time, even within one process, and that the
 * lock ends with its object.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/DataDirLock.h"
#include "support/TempDir.h"

TEST(DataDirLock, OneHolderAtATimeAndTheSecondIsToldWhoHoldsIt) {
  testing_support::TempDir dir;
  // The directory does not exist yet, so taking the lock has to create it.
  auto data = dir.path() / "not yet made";
  {
    engine::DataDirLock first(data);
    ASSERT_TRUE(first.held());
    engine::DataDirLock second(data);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.error(), "in use by another process (pid " + std::to_string(getpid()) + ")");
    // Another directory is another holder's business.
    engine::DataDirLock elsewhere(dir.path() / "other");
    EXPECT_TRUE(elsewhere.held());
  }
  // Both earlier objects are gone here, so neither the holder nor the refused attempt may leave
  // the directory locked.
  engine::DataDirLock later(data);
  EXPECT_TRUE(later.held());
}
