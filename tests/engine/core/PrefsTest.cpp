/*
 * Exercises the preference store against real SQLite files: plain saving and reopening, a process
 * killed while writing, damaged or foreign databases, locks held by another process, and a disk
 * that refuses to grow. Values live in memory and reach the file only through save(), so the tests
 * reopen the file with a second store to learn what was really written. Trouble comes in two
 * kinds: a file that is not a valid store is moved aside and replaced, while one that merely
 * cannot be used now is left in place. The log text tells the two apart.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "support/SqliteShell.h"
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
    // The quote and semicolon would end the statement early if a key were pasted into the SQL
    // text, so this key must come back as plain data.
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
  // A separate process is needed because SIGKILL gives it no chance to run destructors or flush
  // anything, so only what save() had already put on disk can count.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFd[0]);
    Prefs p(file);
    for (int round = 0;; ++round) {
      for (int k = 0; k < 50; ++k) p.setInt("key" + std::to_string(k), round);
      // The child leaves through _exit so that it does not run the exit work of the test program
      // it was copied from.
      if (!p.save()) _exit(3);
      // Tell the parent which round is on disk, then go on writing the next one until killed.
      if (write(pipeFd[1], &round, sizeof round) != sizeof round) _exit(4);
    }
  }
  // With the parent's copy of the write end closed, a child that dies early makes the reads below
  // return end of file instead of blocking for good.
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
  // The child keeps saving after each report, so the file may be ahead: with rounds 0 to 4 read,
  // it may hold round 4 or a later one, but not an earlier one.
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
  // The 14 bytes are the start of the text written above, so the damaged file was kept with its
  // content and not just its name.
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

namespace {

// Where SQLite keeps its locks in a database file: a writer that commits holds the pending byte and
// the whole shared range; a reader holds a read lock on the shared range.
constexpr off_t kPendingByte = 0x40000000;
// SQLite's layout is the pending byte, one reserved byte, then 510 shared bytes, hence the offset
// of 2. A lock of 2 + 510 = 512 bytes from the pending byte covers all three.
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

/// Another process holding a POSIX lock on part of a file, as another SQLite connection would, until
/// release().
class OtherProcessLock {
 public:
  // POSIX locks belong to a process and do not conflict within it, so a forked child has to take
  // this one. It tries once without waiting, sends one byte with the result, and sleeps with the
  // file open to keep the lock. The parent blocks on that byte, so the lock is settled when the
  // constructor returns; if any step fails, held() stays false.
  OtherProcessLock(const std::filesystem::path& file, short type, off_t start, off_t length) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      int fd = open(file.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      lock.l_start = start;
      lock.l_len = length;
      char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0;
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    held_ = read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
  }
  ~OtherProcessLock() { release(); }
  void release() {
    // Besides making a second call harmless, this guard matters because kill() with -1 would
    // signal every process it may reach. Waiting for the child afterwards ensures that its lock is
    // gone on return.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

/// While it lives, no file of this process may grow past maxBytes: a full disk without a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t maxBytes) {
    // Passing the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write fail with an error the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again.
    limit.rlim_cur = maxBytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { lift(); }
  // Restores the same saved limit each time, so the destructor may follow an explicit call.
  void lift() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

int brokenFiles(const std::filesystem::path& dir) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().find(".broken-") != std::string::npos) ++n;
  return n;
}

// How many of this process's descriptors are open on the file, by the path the kernel gives for each.
int descriptorsOn(const std::filesystem::path& file) {
  int n = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code linkError;
    // The links hold full resolved paths, so the caller has to pass a canonical path for a match.
    // A descriptor whose link cannot be read gives an empty path and is not counted.
    if (std::filesystem::read_symlink(entry.path(), linkError) == file) ++n;
  }
  return n;
}

void storeProgress(const std::filesystem::path& file) {
  Prefs p(file);
  p.setInt("COIN_NUM", 5000);
  p.setInt("PLAY_COUNT", 50);
  ASSERT_TRUE(p.save());
}

}  // namespace

TEST(PrefsTrouble, AStoreLockedByAnotherProcessIsKeptAndItsProgressNeverOverwritten) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  storeProgress(file);
  // A write lock over the whole range keeps out readers too, so the store cannot even load the
  // 5000 coins.
  OtherProcessLock writer(file, F_WRLCK, kPendingByte, 2 + kSharedSize);
  ASSERT_TRUE(writer.held());

  engine::LogCapture capture;
  Prefs p(file);
  EXPECT_FALSE(p.onDisk());
  EXPECT_TRUE(p.movedAside().empty());
  EXPECT_EQ(capture.count("cannot use"), 1);
  EXPECT_FALSE(capture.contains("not a valid store"));
  // The session plays from memory, from the defaults.
  EXPECT_EQ(p.getInt("COIN_NUM", 0), 0);
  p.setInt("COIN_NUM", 57);
  p.setInt("PLAY_COUNT", 1);
  EXPECT_EQ(p.getInt("COIN_NUM", 0), 57);
  capture.clear();
  EXPECT_FALSE(p.save());
  EXPECT_EQ(capture.count("cannot use"), 1);

  // Free again, but the file holds progress this session never read: it is left as it was.
  writer.release();
  capture.clear();
  EXPECT_FALSE(p.save());
  EXPECT_TRUE(capture.contains("left as it is"));
  // Being able to write is not enough: saving 57 now would replace 5000 coins that this session
  // did not know about.
  EXPECT_FALSE(p.onDisk());
  EXPECT_EQ(p.getInt("COIN_NUM", 0), 57);

  Prefs after(file);
  EXPECT_TRUE(after.onDisk());
  EXPECT_EQ(after.getInt("COIN_NUM"), 5000);
  EXPECT_EQ(after.getInt("PLAY_COUNT"), 50);
  EXPECT_EQ(brokenFiles(dir.path()), 0);
}

TEST(PrefsTrouble, ADiskFullAtCreationKeepsTheFileAndALaterSaveWritesEverything) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  // With a limit of 0 bytes the file can be created but nothing can be written into it.
  FileSizeLimit full(0);
  engine::LogCapture capture;
  Prefs p(file);
  EXPECT_FALSE(p.onDisk());
  EXPECT_TRUE(capture.contains("cannot use"));
  EXPECT_FALSE(capture.contains("not a valid store"));
  p.setInt("COIN_NUM", 7);
  EXPECT_FALSE(p.save());

  full.lift();
  p.setInt("PLAY_COUNT", 1);
  // Unlike the locked store above, this file holds no progress that went unread, so the store may
  // take it up again. The 7 coins from the failed save go out together with the new value.
  EXPECT_TRUE(p.save());
  EXPECT_TRUE(p.onDisk());
  Prefs after(file);
  EXPECT_EQ(after.getInt("COIN_NUM"), 7);
  EXPECT_EQ(after.getInt("PLAY_COUNT"), 1);
  EXPECT_EQ(brokenFiles(dir.path()), 0);
}

TEST(PrefsTrouble, ASaveThatMeetsPassingTroubleFailsCleanlyKeepsItsValuesAndTheNextSaveWritesThem) {
  struct Case {
    // A shared_ptr<void> still destroys the object as the type it was made with, so one field can
    // hold either a lock or a size limit.
    const char* name;
    // The trouble lasts while what this returns lives; null when it could not be set up.
    std::function<std::shared_ptr<void>(const std::filesystem::path&)> begin;
  };
  const Case cases[] = {
      {"another process reading the file",
       [](const std::filesystem::path& file) -> std::shared_ptr<void> {
         // A read lock on the shared range stops a writer from committing but lets other readers
         // in, which is why the file can still be opened and read while the trouble lasts.
         auto reader = std::make_shared<OtherProcessLock>(file, F_RDLCK, kSharedFirst, kSharedSize);
         return reader->held() ? reader : nullptr;
       }},
      // Room for less than one page: the journal cannot take the page it must save first.
      {"a disk with no room for the journal",
       [](const std::filesystem::path&) -> std::shared_ptr<void> {
         return std::make_shared<FileSizeLimit>(1024);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto file = dir.path() / "prefs.sqlite3";
    storeProgress(file);
    Prefs p(file);
    ASSERT_TRUE(p.onDisk());
    p.setInt("COIN_NUM", 5057);
    {
      std::shared_ptr<void> trouble = c.begin(file);
      ASSERT_NE(trouble, nullptr);
      engine::LogCapture capture;
      EXPECT_FALSE(p.save());
      ASSERT_EQ(capture.lines().size(), 1u);
      EXPECT_EQ(capture.lines()[0].level, engine::LogLevel::Error);
      EXPECT_TRUE(capture.contains("not saved"));
      EXPECT_FALSE(capture.contains("cannot rollback"));
      // Read while the trouble is still there: the failed save must have left the old 5000 in
      // place, not part of the new state.
      EXPECT_EQ(Prefs(file).getInt("COIN_NUM"), 5000);
    }
    EXPECT_EQ(p.getInt("COIN_NUM"), 5057);
    EXPECT_TRUE(p.save());
    EXPECT_EQ(Prefs(file).getInt("COIN_NUM"), 5057);
  }
}

TEST(PrefsTrouble, AStoreThatCannotBeOpenedIsLeftWhereItIs) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  // A directory in the file's place makes opening fail without saying anything about a damaged
  // database, so nothing may be moved aside.
  std::filesystem::create_directory(file);
  std::ofstream(file / "somebody's file") << "keep me";
  engine::LogCapture capture;
  Prefs p(file);
  EXPECT_FALSE(p.onDisk());
  EXPECT_TRUE(p.movedAside().empty());
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_TRUE(std::filesystem::exists(file / "somebody's file"));
  EXPECT_EQ(capture.count("cannot use"), 1);
  p.setInt("COIN_NUM", 3);
  EXPECT_FALSE(p.save());
  EXPECT_EQ(p.getInt("COIN_NUM"), 3);
}

TEST(PrefsTrouble, DatabasesThatCannotHoldOurTableAreSetAsideWholeAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    // SQLite keeps a value that does not convert to the column's type as it is, so 'lots' stays
    // text and 2.5 stays fractional in an INTEGER column. Such rows can be found only by looking
    // at the stored values, not at the table's definition.
    const char* sql;
    const char* keptSchema;  // what the set-aside file still holds
  };
  const Case cases[] = {
      {"a view named prefs",
       "CREATE TABLE t(k TEXT, v INTEGER); INSERT INTO t VALUES('COIN_NUM', 5000);"
       "CREATE VIEW prefs AS SELECT k AS key, v AS value FROM t;",
       "prefs|view\nt|table\n"},
      {"prefs without its primary key",
       "CREATE TABLE prefs(key TEXT, value INTEGER); INSERT INTO prefs VALUES('COIN_NUM', 5000);",
       "prefs|table\n"},
      {"a text value",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
       "INSERT INTO prefs VALUES('COIN_NUM', 'lots');",
       "prefs|table\nsqlite_autoindex_prefs_1|index\n"},
      {"a fractional value",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
       "INSERT INTO prefs VALUES('COIN_NUM', 2.5);",
       "prefs|table\nsqlite_autoindex_prefs_1|index\n"},
      {"another program's tables", "CREATE TABLE contacts(name TEXT); INSERT INTO contacts VALUES('Ada');",
       "contacts|table\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto file = dir.path() / "prefs.sqlite3";
    ASSERT_EQ(testing_support::sqliteShell(file, c.sql), "");
    engine::LogCapture capture;
    Prefs p(file);
    EXPECT_EQ(capture.count("not a valid store"), 1);
    ASSERT_FALSE(p.movedAside().empty());
    // The connection that found the fault is closed, not left holding the file it set aside.
    EXPECT_EQ(descriptorsOn(std::filesystem::canonical(p.movedAside())), 0);
    EXPECT_EQ(
        testing_support::sqliteShell(p.movedAside(), "SELECT name, type FROM sqlite_master ORDER BY name;"),
        c.keptSchema);
    EXPECT_TRUE(p.onDisk());
    // The default of -1 comes back, so nothing was carried over from the file set aside, even
    // where it held a COIN_NUM.
    EXPECT_EQ(p.getInt("COIN_NUM", -1), -1);
    p.setInt("COIN_NUM", 9);
    EXPECT_TRUE(p.save());
    EXPECT_FALSE(capture.contains("cannot rollback"));
    EXPECT_EQ(Prefs(file).getInt("COIN_NUM"), 9);
  }
}

TEST(PrefsTrouble, ValuesPast32BitsOrOutsideTheirRangeComeInRangeWithOneLineEachAndAreWrittenBack) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  storeProgress(file);
  ASSERT_EQ(testing_support::sqliteShell(file,
                                         "INSERT OR REPLACE INTO prefs VALUES('BIG', 3000000000);"
                                         "INSERT OR REPLACE INTO prefs VALUES('SMALL', -3000000000);"
                                         "INSERT OR REPLACE INTO prefs VALUES('COIN_NUM', -40);"
                                         "INSERT OR REPLACE INTO prefs VALUES('PLAY_COUNT', 4294967296);"
                                         "INSERT OR REPLACE INTO prefs VALUES('SKIN_3_UNLOCKED', 1);"),
            "");
  engine::LogCapture capture;
  // Loading alone deals with values that do not fit 32 bits: BIG and SMALL go to the nearest
  // limit. Cutting 4294967296, which is 2^32, down to its low 32 bits would give 0, so PLAY_COUNT
  // shows that it is clamped instead.
  Prefs p(file);
  ASSERT_TRUE(p.onDisk());
  EXPECT_TRUE(p.movedAside().empty());
  EXPECT_EQ(p.getInt("BIG"), 2147483647);
  EXPECT_EQ(p.getInt("SMALL"), -2147483647 - 1);
  EXPECT_EQ(p.getInt("SKIN_3_UNLOCKED"), 1);
  // The -40 fits 32 bits and passes loading untouched; only the range given here makes it 0.
  // PLAY_COUNT was already brought to 2147483647 on loading, so its call finds nothing to change
  // and adds no second line.
  p.keepInRange("COIN_NUM", 0, 2147483647);
  p.keepInRange("PLAY_COUNT", 0, 2147483647);
  EXPECT_EQ(p.getInt("COIN_NUM"), 0);
  EXPECT_EQ(p.getInt("PLAY_COUNT"), 2147483647);
  for (const char* key : {"BIG", "SMALL", "COIN_NUM", "PLAY_COUNT"}) EXPECT_EQ(capture.count(key), 1) << key;
  EXPECT_FALSE(capture.contains("SKIN_3_UNLOCKED"));

  EXPECT_TRUE(p.save());
  EXPECT_EQ(testing_support::sqliteShell(file, "SELECT key, value FROM prefs ORDER BY key;"),
            "BIG|2147483647\nCOIN_NUM|0\nPLAY_COUNT|2147483647\nSKIN_3_UNLOCKED|1\nSMALL|-2147483648\n");
  // In range now: a second load has nothing to say.
  capture.clear();
  Prefs again(file);
  again.keepInRange("COIN_NUM", 0, 2147483647);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(PrefsTrouble, AMemoryOnlyStoreKeepsValuesAndNeverClaimsASave) {
  engine::LogCapture capture;
  // An empty path asks for a store without a file. That is a choice and not trouble, so save()
  // returns false but logs nothing.
  Prefs p({});
  EXPECT_FALSE(p.onDisk());
  p.setInt("COIN_NUM", 12);
  EXPECT_EQ(p.getInt("COIN_NUM"), 12);
  EXPECT_FALSE(p.save());
  EXPECT_TRUE(capture.lines().empty());
}
