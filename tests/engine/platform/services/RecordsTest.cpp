/*
 * Checks the JSON-lines files and the two services that record into them. The JsonLines tests
 * write or damage a file in a temporary directory and look at the raw text or at what read
 * returns. The Analytics and Attribution tests go through a fixture's engine and then read the
 * file from its data directory. Where secrecy or field order matters, the raw text is searched as
 * well, because parsed records would not show it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/services/Analytics.h"
#include "engine/platform/services/Attribution.h"
#include "engine/platform/services/JsonLines.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace {

using engine::JsonLines;

// Reads in binary, so line ends come through unchanged. A file that cannot be opened gives an
// empty string, so a check that some text is absent needs another one that the file has content.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file. The stream is a temporary that flushes and closes at the end of the
// statement, before a reader opens the file.
void writeRaw(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(JsonLines, EachRecordIsOnDiskAsSoonAsItIsAppended) {
  testing_support::TempDir dir;
  JsonLines records(dir.path() / "r.jsonl");
  // "b" comes before "a" on purpose: fields keep the order they were given in and are not sorted.
  ASSERT_TRUE(records.append({{"b", 1}, {"a", "x"}}));
  // Read while the writer still holds the file open: nothing waits in a buffer.
  EXPECT_EQ(fileText(dir.path() / "r.jsonl"), "{\"b\":1,\"a\":\"x\"}\n");
  ASSERT_TRUE(records.append({{"n", 2}}));
  EXPECT_EQ(fileText(dir.path() / "r.jsonl"), "{\"b\":1,\"a\":\"x\"}\n{\"n\":2}\n");
}

// What counts is whether a line parses, not whether it ends: {"v":2} without its newline is kept,
// while the torn {"v": is dropped. A bad line costs only itself, so the record after the garbage
// is still read.
TEST(JsonLines, ReaderSkipsWhatIsNotAWholeRecord) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<int> values;
  };
  const std::vector<Case> cases = {
      {"whole file", "{\"v\":1}\n{\"v\":2}\n", {1, 2}},
      {"torn last line", "{\"v\":1}\n{\"v\":2}\n{\"v\":", {1, 2}},
      {"last line without its end", "{\"v\":1}\n{\"v\":2}", {1, 2}},
      {"empty lines", "\n{\"v\":1}\n\n", {1}},
      {"garbage between", "{\"v\":1}\nnot json\n{\"v\":3}\n", {1, 3}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    writeRaw(dir.path() / "r.jsonl", c.text);
    std::vector<int> values;
    for (const auto& r : JsonLines::read(dir.path() / "r.jsonl")) values.push_back(r.at("v").get<int>());
    EXPECT_EQ(values, c.values);
  }
}

TEST(JsonLines, AppendAfterATornLineKeepsTheNewRecord) {
  testing_support::TempDir dir;
  // No newline at the end. Appending right behind it would give {"v":{"v":2}, which does not
  // parse, so append has to start a new line to save the record.
  writeRaw(dir.path() / "r.jsonl", "{\"v\":1}\n{\"v\":");
  {
    JsonLines records(dir.path() / "r.jsonl");
    ASSERT_TRUE(records.append({{"v", 2}}));
  }
  std::vector<int> values;
  for (const auto& r : JsonLines::read(dir.path() / "r.jsonl")) values.push_back(r.at("v").get<int>());
  EXPECT_EQ(values, (std::vector<int>{1, 2}));
}

TEST(JsonLines, UnwritableFileIsAnErrorLineNotACrash) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "r.jsonl");  // a directory where the file should be
  JsonLines records(dir.path() / "r.jsonl");
  engine::LogCapture log;
  EXPECT_FALSE(records.append({{"v", 1}}));
  EXPECT_FALSE(records.append({{"v", 2}}));
  // Both appends report failure to the caller, but only one of them may log.
  EXPECT_EQ(log.count("records are not kept"), 1);
}

TEST(JsonLines, TimestampIsUtcIsoWithMilliseconds) {
  std::string t = JsonLines::timestamp();
  // YYYY-MM-DDTHH:MM:SS.mmmZ is 10 + 1 + 8 + 1 + 3 + 1 = 24 characters, which puts T at index 10
  // and the dot at 19. The size is asserted first because the lines below index into the string.
  ASSERT_EQ(t.size(), 24u) << t;
  EXPECT_EQ(t[4], '-');
  EXPECT_EQ(t[10], 'T');
  EXPECT_EQ(t[19], '.');
  EXPECT_EQ(t.back(), 'Z');
}

TEST(Analytics, EventsAreRecordedInTheDataDirectoryInFieldOrder) {
  testing_support::SceneFixture fx;
  auto& analytics = fx.engine.system<engine::Analytics>();
  analytics.logEvent("Event_Rank", "Param_Rank_3", "rank3");
  analytics.logEvent(engine::Analytics::kEventLevelEnd, engine::Analytics::kParameterLevelName,
                     "Day2 stage count:5");
  std::string text = fileText(fx.dir.path() / "analytics.jsonl");
  // Position 0 proves that time is the first field; looking fields up by name would not tell.
  EXPECT_EQ(text.find("{\"time\":\""), 0u);
  auto records = JsonLines::read(fx.dir.path() / "analytics.jsonl");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["event"], "Event_Rank");
  EXPECT_EQ(records[0]["parameter"], "Param_Rank_3");
  EXPECT_EQ(records[0]["value"], "rank3");
  EXPECT_EQ(records[1]["event"], "level_end");
  EXPECT_EQ(records[1]["parameter"], "level_name");
  EXPECT_EQ(records[1]["value"], "Day2 stage count:5");
}

TEST(Attribution, FirstConnectIsTheStartAndEveryLaterOneAResume) {
  testing_support::SceneFixture fx;
  auto& attribution = fx.engine.system<engine::Attribution>();
  const std::string key = "ABCD0123456789EFGHIJKLMNOPQRSTUV";
  engine::AttributionInstance& instance = attribution.sharedInstance(key);
  // The same key gives the same instance, so the third connect, made through a new lookup, is
  // still a resume.
  EXPECT_EQ(&attribution.sharedInstance(key), &instance);
  engine::LogCapture log;
  instance.connect();
  instance.connect();
  attribution.sharedInstance(key).connect();
  auto records = JsonLines::read(fx.dir.path() / "attribution.jsonl");
  // Must stop the test on a wrong count, since the loop indexes three records.
  ASSERT_EQ(records.size(), 3u);
  const char* reasons[] = {"start", "resume", "resume"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i]["reason"], reasons[i]);
    EXPECT_EQ(records[i]["key"], "ABCD****");
  }
  // These digits follow the key's first four characters, so they would appear only if more than
  // the mask were written. The log is searched for them too.
  EXPECT_EQ(fileText(fx.dir.path() / "attribution.jsonl").find("0123456789"), std::string::npos);
  for (const auto& line : log.lines())
    EXPECT_EQ(line.text.find("0123456789"), std::string::npos) << line.text;
}

TEST(Attribution, KeyOfTheWrongShapeDoesNotConnect) {
  testing_support::SceneFixture fx;
  auto& attribution = fx.engine.system<engine::Attribution>();
  engine::LogCapture log;
  // Right length and only the letter case is wrong, so this row tests the characters and not the
  // size.
  attribution.sharedInstance("abcd0123456789efghijklmnopqrstuv").connect();
  attribution.sharedInstance("").connect();
  EXPECT_TRUE(attribution.connects().empty());
  EXPECT_EQ(log.count("not connected"), 2);
  EXPECT_TRUE(log.contains("API key abcd**** is not"));
  // A refused connect must not even create the file.
  EXPECT_FALSE(std::filesystem::exists(fx.dir.path() / "attribution.jsonl"));
}

}  // namespace
