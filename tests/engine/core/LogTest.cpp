/*
 * Writes log lines to a file in a temporary directory and compares the whole text afterwards.
 * File, quiet and debug settings belong to the process, not to an object, so each test puts them
 * back before it ends.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {
std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(LogFile, TurnsOverAtItsSizeKeepingOnePreviousFile) {
  testing_support::TempDir dir;
  auto file = dir.path() / "cubeswarm.log";
  std::ofstream(file) << "[info] from the run before\n";  // 27 bytes
  engine::Log::setQuiet(true);
  // The 27 bytes already there count towards the 100: four lines make 87, and a fifth would make
  // 102. A fresh file takes six lines, 90 bytes, since a seventh would make 105.
  engine::Log::setFile(file, 100);
  // "[info] line NN" and a newline: 15 bytes each.
  for (int i = 10; i < 30; ++i) engine::Log::info("line " + std::to_string(i));
  engine::Log::setFile({});
  engine::Log::setQuiet(false);

  // 27 + 4 * 15 fills the first file (10-13); then six lines a file (14-19, 20-25, 26-29), and only the
  // newest two stay.
  EXPECT_EQ(contents(file), "[info] line 26\n[info] line 27\n[info] line 28\n[info] line 29\n");
  auto previous = file;
  previous += ".1";
  EXPECT_EQ(
      contents(previous),
      "[info] line 20\n[info] line 21\n[info] line 22\n[info] line 23\n[info] line 24\n[info] line 25\n");
  auto older = file;
  older += ".2";
  EXPECT_FALSE(std::filesystem::exists(older));
}

TEST(LogFile, DebugLinesStayOutOfTheFileUntilShown) {
  testing_support::TempDir dir;
  auto file = dir.path() / "cubeswarm.log";
  engine::LogCapture capture;
  engine::Log::setQuiet(true);
  engine::Log::setFile(file);
  engine::Log::debug("vibrate 3 ms");
  engine::Log::info("match started");
  engine::Log::setDebug(true);
  engine::Log::debug("vibrate 250 ms");
  engine::Log::setDebug(false);
  engine::Log::debug("vibrate 4 ms");
  // Letting go of the file before it is read means the comparison sees all that was written.
  engine::Log::setFile({});
  engine::Log::setQuiet(false);

  EXPECT_EQ(contents(file), "[info] match started\n[debug] vibrate 250 ms\n");
  // Tests read every level, shown or not.
  ASSERT_EQ(capture.lines().size(), 4u);
  // The first captured line is the debug one the file left out, which shows that capturing ignores
  // the debug switch.
  EXPECT_EQ(capture.lines()[0].level, engine::LogLevel::Debug);
  EXPECT_EQ(capture.lines()[3].text, "vibrate 4 ms");
}
