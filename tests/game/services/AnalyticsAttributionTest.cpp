/*
 * Checks what the analytics and attribution managers write by reading back the JSON lines files in
 * the fixture's own directory. Events go through the manager's shared instance and are compared as
 * whole lists, so an extra, missing or reordered record fails a test just as a wrong value does.
 * The attribution tests drive the application's life instead: the first frame, a pause and resume,
 * and an advert opening and closing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/services/Adverts.h"
#include "engine/platform/services/Attribution.h"
#include "engine/platform/services/JsonLines.h"
#include "game/GameFixture.h"
#include "game/match/ActorManager.h"
#include "game/prototype/GameManager.h"
#include "game/services/AdManager.h"
#include "game/services/FirebaseManager.h"
#include "game/services/TenjinManager.h"

namespace {

using game::FirebaseManager;

// Flattens each record to "event parameter=value" in file order, for example "Event_Rank
// Param_Rank_1=rank1". A record lacking one of the three fields, or holding a number where text is
// expected, throws and fails the test.
std::vector<std::string> recordLines(const std::filesystem::path& file) {
  std::vector<std::string> out;
  for (const auto& r : engine::JsonLines::read(file))
    out.push_back(r.at("event").get<std::string>() + " " + r.at("parameter").get<std::string>() + "=" +
                  r.at("value").get<std::string>());
  return out;
}

TEST(FirebaseManager, RanksOneToSevenAreRecordedAsTheirOwnParameter) {
  testing_support::GameFixture fx;
  engine::LogCapture log;
  // The rank goes into both the parameter's name and its value, so rank 3 becomes Param_Rank_3
  // with rank3.
  for (int rank = 1; rank <= 7; ++rank) FirebaseManager::Instance->logRank(rank);
  EXPECT_EQ(recordLines(fx.dir.path() / "analytics.jsonl"),
            (std::vector<std::string>{"Event_Rank Param_Rank_1=rank1", "Event_Rank Param_Rank_2=rank2",
                                      "Event_Rank Param_Rank_3=rank3", "Event_Rank Param_Rank_4=rank4",
                                      "Event_Rank Param_Rank_5=rank5", "Event_Rank Param_Rank_6=rank6",
                                      "Event_Rank Param_Rank_7=rank7"}));
  for (const char* line : {"rank:1", "rank:4", "rank:7"}) EXPECT_TRUE(log.contains(line)) << line;
}

TEST(FirebaseManager, DayCountSendsTheLevelEndEvent) {
  testing_support::GameFixture fx;
  engine::LogCapture log;
  // The day becomes part of the level name and the stage count part of the parameter's value, both
  // in a single record.
  FirebaseManager::Instance->logDayCount(2, 5);
  EXPECT_EQ(recordLines(fx.dir.path() / "analytics.jsonl"),
            (std::vector<std::string>{"level_end level_name=Day2 stage count:5"}));
  EXPECT_TRUE(log.contains("log days:2 stageCount:5"));
}

TEST(FirebaseManager, NoRankFromTheFourthFinishedMatchOn) {
  testing_support::GameFixture fx;
  game::ActorManager& am = fx.am();
  am.enemyNum = 2;
  am.mobCount = 0;
  game::GameManager::instance->GameEndFlag = true;
  // Five matches are won but three records are expected: the fourth and fifth add nothing. Each
  // match is restarted and given a frame before the next one starts.
  for (int match = 1; match <= 5; ++match) {
    am.startGame();
    fx.frame();
    am.endGame(true);
    am.restart();
    fx.frame();
  }
  EXPECT_EQ(recordLines(fx.dir.path() / "analytics.jsonl"),
            (std::vector<std::string>{"Event_Rank Param_Rank_1=rank1", "Event_Rank Param_Rank_1=rank1",
                                      "Event_Rank Param_Rank_1=rank1"}));
}

TEST(FirebaseManager, ReloadedSceneCopyRemovesItsObjectAndEventsGoOnThroughTheFirst) {
  testing_support::GameFixture fx;
  FirebaseManager* first = FirebaseManager::Instance.get();
  // Loading the scene again brings a second copy of the manager. After the next frame the first
  // must still be the shared instance, and one root object of that name must be left.
  fx.engine.loadScene("Main");
  fx.frame();
  EXPECT_EQ(FirebaseManager::Instance.get(), first);
  int objects = 0;
  for (engine::GameObject* root : fx.engine.roots())
    if (root->name() == "FirebaseManager") ++objects;
  EXPECT_EQ(objects, 1);
  EXPECT_EQ(&first->gameObject(), fx.engine.findObject("FirebaseManager"));
  // An event sent after the reload still arrives, and is written once.
  FirebaseManager::Instance->logRank(2);
  EXPECT_EQ(recordLines(fx.dir.path() / "analytics.jsonl"),
            (std::vector<std::string>{"Event_Rank Param_Rank_2=rank2"}));
}

std::vector<std::string> reasons(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& r : engine::JsonLines::read(dir / "attribution.jsonl")) out.push_back(r.at("reason"));
  return out;
}

TEST(TenjinManager, ConnectsWhenFirstActiveAndOnEveryResumeOnly) {
  // The fixture is built without its first frame, so the empty record list can be checked before
  // anything has become active.
  testing_support::GameFixture fx(std::uint64_t{1}, false);
  EXPECT_TRUE(reasons(fx.dir.path()).empty());
  fx.frame();
  EXPECT_EQ(reasons(fx.dir.path()), (std::vector<std::string>{"start"}));
  // Pausing adds no record; the return from the pause does.
  fx.engine.applicationPause(true);
  EXPECT_EQ(reasons(fx.dir.path()), (std::vector<std::string>{"start"}));
  fx.engine.applicationPause(false);
  EXPECT_EQ(reasons(fx.dir.path()), (std::vector<std::string>{"start", "resume"}));
}

TEST(TenjinManager, AnAdvertClosingIsAReturnToTheGame) {
  testing_support::GameFixture fx;
  auto& ads = fx.engine.system<engine::Adverts>();
  fx.step(1.5);
  ASSERT_TRUE(game::AdManager::instance->interstitial->isLoaded());
  // Two calls are needed, as the advert is shown on the second. While it is up the list still
  // holds the start record alone.
  game::AdManager::instance->checkInterstitial();
  game::AdManager::instance->checkInterstitial();
  ASSERT_NE(ads.shown(), nullptr);
  EXPECT_EQ(reasons(fx.dir.path()), (std::vector<std::string>{"start"}));
  // Long enough for the five second countdown and the close that follows, which is recorded as a
  // resume though applicationPause is not called here.
  fx.step(5.5);
  EXPECT_EQ(ads.shown(), nullptr);
  EXPECT_EQ(reasons(fx.dir.path()), (std::vector<std::string>{"start", "resume"}));
}

TEST(TenjinManager, KeyIsMaskedInEveryLineWritten) {
  testing_support::GameFixture fx(std::uint64_t{1}, false);
  auto* tenjin = fx.engine.findObject("TenjinManager")->getComponent<game::TenjinManager>();
  ASSERT_NE(tenjin, nullptr);
  // The key is replaced before the first frame, because that frame writes the start record. Its
  // first four characters may appear in the output; the digits searched for below come right after
  // them, so a key written in full would be found.
  tenjin->API_KEY = "QWER0123456789ASDFGHJKLZXCVBNM00";
  engine::LogCapture log;
  fx.frame();
  fx.engine.applicationPause(true);
  fx.engine.applicationPause(false);
  auto records = engine::JsonLines::read(fx.dir.path() / "attribution.jsonl");
  // One record for the start and one for the resume, so both ways of connecting are covered.
  ASSERT_EQ(records.size(), 2u);
  for (const auto& r : records) EXPECT_EQ(r.at("key"), "QWER****");
  // The raw text is searched as well as the key field, which catches the key if it turns up in
  // another field. The captured log lines get the same search.
  std::ifstream in(fx.dir.path() / "attribution.jsonl");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("0123456789"), std::string::npos);
  for (const auto& line : log.lines())
    EXPECT_EQ(line.text.find("0123456789"), std::string::npos) << line.text;
}

}  // namespace
