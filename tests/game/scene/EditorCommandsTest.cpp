#include "game/scene/EditorCommands.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/debug/InspectorSheet.h"
#include "game/GameFixture.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CountChild.h"
#include "game/prototype/GameManager.h"

using namespace game;
using testing_support::GameFixture;

namespace {

// The player's template: a master and this many members; the three enemy shapes this seed picks
// have four each.
constexpr int kPlayerStart = 2;

// A match of the player and three enemy teams as the templates build them, without floor mobs and
// with contacts switched off, so the team sizes change only through the commands.
struct CommandFixture : GameFixture {
  CommandFixture() {
    am().enemyNum = 3;
    am().mobCount = 0;
    GameManager::instance->GameEndFlag = true;
    am().startGame();
    frame();
  }
  bool run(const std::string& text) {
    EditorCommands::Call call;
    EXPECT_EQ(EditorCommands::parse(text, call), "") << text;
    return EditorCommands::run(engine, call);
  }
  ActorBase& player() { return *am().playerActor; }
  ActorBase& enemy(int i) { return *am().enemyActor[static_cast<std::size_t>(i)]; }
  std::vector<int> sizes() {
    std::vector<int> out{player().ChildCount()};
    for (int i = 0; i < 3; ++i) out.push_back(enemy(i).ChildCount());
    return out;
  }
};

std::vector<std::string> labels(const engine::InspectorSheet& sheet) {
  std::vector<std::string> out;
  for (const auto& c : sheet.commands) out.push_back(c.label);
  return out;
}

}  // namespace

TEST(EditorCommands, RemoveAllChildEmptiesThePlayersTeamAtTheEndOfTheFrameAndKeepsFaceChildren) {
  CommandFixture fx;
  ASSERT_EQ(fx.sizes(), (std::vector<int>{kPlayerStart, 3, 4, 4}));
  engine::Transform& master = fx.player().master->transform();
  fx.object("LeftFace", &master);
  ASSERT_TRUE(fx.run("removeAllChild"));
  EXPECT_EQ(fx.player().ChildCount(), kPlayerStart);  // destruction waits for the end of the frame
  fx.frame();
  EXPECT_EQ(fx.sizes(), (std::vector<int>{0, 3, 4, 4}));
  EXPECT_TRUE(fx.player().IsAlive());
  std::vector<std::string> left;
  for (int i = 0; i < master.childCount(); ++i) left.push_back(master.getChild(i).gameObject().name());
  EXPECT_EQ(left, (std::vector<std::string>{"Face", "CrownFace", "LeftFace"}));
}

TEST(EditorCommands, ATargetAfterTheAtSignPicksATeamByItsNameOrAnObjectByItsName) {
  struct Case {
    const char* call;
    std::vector<int> sizes;  // the player's team, then enemies 0 to 2
  };
  for (const Case& c : {Case{"removeAllChild@Enemy1", {kPlayerStart, 3, 0, 4}},
                        Case{"removeAllChild@Enemy0", {kPlayerStart, 0, 4, 4}},
                        Case{"removeAllChild@Player", {0, 3, 4, 4}}}) {
    SCOPED_TRACE(c.call);
    CommandFixture fx;
    ASSERT_TRUE(fx.run(c.call));
    fx.frame();
    EXPECT_EQ(fx.sizes(), c.sizes);
  }
}

TEST(EditorCommands, ResetInspectorLogsHowManyDirectChildrenTheTeamRootHas) {
  CommandFixture fx;
  struct Case {
    const char* call;
    const char* line;
  };
  // The player's root holds its master and the camera rig; an enemy's only its master.
  for (Case c : {Case{"resetInspector", "childCount:2"}, Case{"resetInspector@Enemy2", "childCount:1"}}) {
    SCOPED_TRACE(c.call);
    engine::LogCapture log;
    ASSERT_TRUE(fx.run(c.call));
    EXPECT_EQ(log.count("childCount:"), 1);
    EXPECT_TRUE(log.contains(c.line));
  }
}

TEST(EditorCommands, Speed0FreezesTheMatchClockAndSpeed1LetsItRunAgain) {
  CommandFixture fx;
  float t0 = fx.am().crntTime;
  ASSERT_TRUE(fx.run("Speed0"));
  EXPECT_EQ(fx.engine.time().timeScale(), 0.0f);
  fx.step(1.0);
  EXPECT_EQ(fx.am().crntTime, t0);
  ASSERT_TRUE(fx.run("Speed1"));
  EXPECT_EQ(fx.engine.time().timeScale(), 1.0f);
  fx.step(1.0);
  EXPECT_NEAR(fx.am().crntTime - t0, 1.0f, 0.02f);
}

TEST(EditorCommands, UnknownNamesAreRefusedAndAMissingTargetRunsNothing) {
  EditorCommands::Call call;
  EXPECT_NE(EditorCommands::parse("removeAll", call).find("unknown command"), std::string::npos);
  EXPECT_NE(EditorCommands::parse("Speed0@", call).find("no object after @"), std::string::npos);
  EXPECT_NE(EditorCommands::parse("", call).find("unknown command"), std::string::npos);

  GameFixture title;  // no match: the player's team does not exist
  for (const char* text :
       {"removeAllChild", "resetInspector", "removeAllChild@Nobody", "Speed0@ActorManager"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(EditorCommands::parse(text, call), "");
    EXPECT_FALSE(EditorCommands::run(title.engine, call));
  }
  EXPECT_EQ(title.engine.time().timeScale(), 1.0f);
}

TEST(EditorCommands, TheInspectorOffersEachCommandAsAButtonOnItsComponent) {
  CommandFixture fx;
  struct Case {
    engine::Component* component;
    std::vector<std::string> buttons;
  };
  ActorBase& enemy = fx.enemy(0);
  for (const Case& c : {Case{&enemy, {"Remove All Child"}},
                        Case{enemy.gameObject().getComponent<CountChild>(), {"ResetInspector"}},
                        Case{GameManager::instance.get(), {"Speed0", "Speed1"}}, Case{&fx.am(), {}}}) {
    engine::InspectorSheet sheet;
    EditorCommands::describe(*c.component, sheet);
    EXPECT_EQ(labels(sheet), c.buttons);
  }
  engine::InspectorSheet sheet;
  EditorCommands::describe(enemy, sheet);
  ASSERT_EQ(sheet.commands.size(), 1u);
  sheet.commands[0].run();
  fx.frame();
  EXPECT_EQ(enemy.ChildCount(), 0);
}
