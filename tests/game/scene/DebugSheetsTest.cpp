/*
 * Checks the debug sheets built for the game's components: their team labels, their read-only
 * texts and their editable values. Editable fields carry pointers to the live values, so the tests
 * write through them and then run the match to see the effect. Starting a match needs the team and
 * mob counts set beforehand, because the teams and mobs are created from them.
 */
#include "game/scene/DebugSheets.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/debug/DebugSheet.h"
#include "game/GameFixture.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CubeController.h"
#include "game/actors/EnemyController.h"
#include "game/prototype/GameManager.h"

using namespace game;
using testing_support::GameFixture;

namespace {

// A running match of the player and two enemies without floor mobs. One frame has already passed
// when a test begins.
struct SheetFixture : GameFixture {
  SheetFixture() {
    am().enemyNum = 2;
    am().mobCount = 0;
    GameManager::instance->GameEndFlag = true;
    am().startGame();
    frame();
  }
  static engine::DebugSheet sheetOf(engine::Component& c) {
    engine::DebugSheet sheet;
    DebugSheets::describe(c, sheet);
    return sheet;
  }
  // Finds an editable value by name and type, and gives null if the name is absent or the field
  // holds another type. The pointer leads to the component's own value, not into the sheet, so it
  // stays usable after a temporary sheet is gone.
  template <class T>
  static T* field(const engine::DebugSheet& sheet, const std::string& name) {
    for (const auto& f : sheet.fields)
      if (f.name == name)
        if (T* const* p = std::get_if<T*>(&f.value)) return *p;
    return nullptr;
  }
  static std::string shown(const engine::DebugSheet& sheet, const std::string& name) {
    for (const auto& s : sheet.shown)
      if (s.name == name) return s.text;
    // A missing entry gives a text that fails the comparison and names the problem in the test
    // output.
    return "(none)";
  }
  ActorBase& enemy(int i) { return *am().enemyActor[static_cast<std::size_t>(i)]; }
};

}  // namespace

TEST(DebugSheets, TeamRootsCubesAndMobsAreLabelledWithTheirTeamIDs) {
  SheetFixture fx;
  ActorBase& player = *fx.am().playerActor;
  // There is a mob to look at even with a mob count of 0, because some are scattered around the
  // player apart from that count.
  engine::Transform& firstMob = fx.am().MobParent->getChild(0);
  struct Case {
    const char* what;
    engine::Component* component;
    int team;
  };
  // The player's team is 0, enemy number i has 10 + i, and a mob that belongs to nobody has -1.
  // The root, the AI and the master of one team must agree.
  for (const Case& c : {Case{"player root", &player, 0}, Case{"enemy 0 root", &fx.enemy(0), 10},
                        Case{"enemy 1 AI", fx.enemy(1).gameObject().getComponent<EnemyController>(), 11},
                        Case{"enemy 1 master", fx.enemy(1).master->getComponent<CubeController>(), 11},
                        Case{"a mob", firstMob.gameObject().getComponent<CubeController>(), -1}}) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.component, nullptr);
    engine::DebugSheet sheet = SheetFixture::sheetOf(*c.component);
    ASSERT_TRUE(sheet.teamID.has_value());
    EXPECT_EQ(*sheet.teamID, c.team);
  }
  engine::DebugSheet rootSheet = SheetFixture::sheetOf(player);
  EXPECT_EQ(SheetFixture::shown(rootSheet, "ChildCount"), "2");
  EXPECT_EQ(SheetFixture::shown(rootSheet, "IsAlive"), "yes");
  // The match manager belongs to no team, so its sheet leaves the ID unset instead of showing 0,
  // which is the player's.
  EXPECT_FALSE(SheetFixture::sheetOf(fx.am()).teamID.has_value());
}

TEST(DebugSheets, AnEnemyWhoseMoveSpeedIsSetToZeroThroughItsSheetStandsStill) {
  SheetFixture fx;
  auto* ai = fx.enemy(0).gameObject().getComponent<EnemyController>();
  float* speed = SheetFixture::field<float>(SheetFixture::sheetOf(*ai), "moveSpeed");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(*speed, 3.0f);
  *speed = 0.0f;
  engine::Vec3 still = fx.enemy(0).transform().position();
  engine::Vec3 other = fx.enemy(1).transform().position();
  fx.step(2.0);
  EXPECT_EQ(fx.enemy(0).transform().position(), still);
  // The other enemy is the control: it shows that the match was running, so the first one stood
  // still because of its edited speed.
  EXPECT_GT(glm::length(fx.enemy(1).transform().position() - other), 2.0f);
}

TEST(DebugSheets, TheWallScheduleEditedThroughTheSheetMovesTheFirstStep) {
  SheetFixture fx;
  engine::DebugSheet sheet = SheetFixture::sheetOf(fx.am());
  float* start = SheetFixture::field<float>(sheet, "wall 0 startTime");
  float* rate = SheetFixture::field<float>(sheet, "wall 0 rate");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(*start, 60.0f);
  *start = 2.0f;
  *rate = 0.5f;
  // Capturing has to begin before the clock reaches the edited start time of 2 seconds, or the
  // message would be missed.
  engine::LogCapture log;
  fx.step(2.5);
  EXPECT_TRUE(log.contains("2秒 25まで縮小します"));
  // Brings the time since the edit to 13 seconds, enough for the shrinking that began at 2 to have
  // reached its final size.
  fx.step(10.5);
  EXPECT_FLOAT_EQ(fx.am().getWallSize(), 25.0f);
}

TEST(DebugSheets, TeamAndMobCountsSetOnTheTitleShapeTheNextMatch) {
  // The plain fixture stays on the title, so the edits come before the teams and mobs are created.
  GameFixture fx;
  engine::DebugSheet sheet = SheetFixture::sheetOf(fx.am());
  int* enemies = SheetFixture::field<int>(sheet, "enemyNum");
  int* mobs = SheetFixture::field<int>(sheet, "mobCount");
  ASSERT_NE(enemies, nullptr);
  ASSERT_NE(mobs, nullptr);
  *enemies = 1;
  *mobs = 12;
  GameManager::instance->GameEndFlag = true;
  fx.am().startGame();
  fx.frame();
  // The player and the one enemy asked for.
  EXPECT_EQ(fx.am().allActor.size(), 2u);
  // The floor mobs asked for and the 30 scattered around the player; a floor mob whose spot is
  // taken is skipped. The default of 240 would give more than 250.
  EXPECT_GE(fx.am().MobParent->childCount(), 40);
  // 12 floor mobs and 30 scattered ones make 42 at most. The lower limit of 40 allows for two
  // skipped spots.
  EXPECT_LE(fx.am().MobParent->childCount(), 42);
  fx.step(1.5);
  engine::DebugSheet during = SheetFixture::sheetOf(fx.am());
  EXPECT_EQ(SheetFixture::shown(during, "inGame"), "yes");
  EXPECT_EQ(SheetFixture::shown(during, "crntTime"), "1.5 s");
}

TEST(DebugSheets, EditableNumbersKeepToTheRangesTheSceneCanHold) {
  SheetFixture fx;
  struct Case {
    engine::Component* component;
    const char* field;
    float min, max;
  };
  auto* ai = fx.enemy(0).gameObject().getComponent<EnemyController>();
  // The singletons' values as --set bounds them; the others as keep a match playable.
  for (const Case& c :
       {Case{&fx.am(), "enemyNum", 1, 6}, Case{&fx.am(), "mobCount", 1, 2000},
        Case{&fx.am(), "mobSpawnInterval", 0.02f, 60}, Case{&fx.am(), "wall 3 rate", 0.02f, 1},
        Case{ai, "moveSpeed", 0, 50}, Case{GameManager::instance.get(), "PNum", 0, 100000}}) {
    SCOPED_TRACE(c.field);
    // Kept in a local variable because the pointer found below leads into its list of fields.
    engine::DebugSheet sheet = SheetFixture::sheetOf(*c.component);
    const engine::DebugSheet::Field* found = nullptr;
    for (const auto& f : sheet.fields)
      if (f.name == c.field) found = &f;
    ASSERT_NE(found, nullptr);
    EXPECT_FLOAT_EQ(found->min, c.min);
    EXPECT_FLOAT_EQ(found->max, c.max);
  }
}
