/*
 * Checks the text commands that act on a running scene: how they are parsed, which object they
 * choose and what they change. A call goes through parse, which returns an error text or an empty
 * string, and then through run, which returns false if there is nothing to act on. An optional
 * name after an @ sign selects the target. Several commands share state with the game itself, such
 * as the team members, the skin panels' lists and the time scale, so the tests read the results
 * there. The same commands are also reached through buttons on the debug sheets.
 */
#include "game/scene/EditorCommands.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/debug/DebugSheet.h"
#include "game/GameFixture.h"
#include "game/actors/ActorBase.h"
#include "game/actors/CountChild.h"
#include "game/panels/SkinBtnCtrl.h"
#include "game/panels/SkinPnlCtrl.h"
#include "game/progress/SkinManager.h"
#include "game/prototype/GameManager.h"

using namespace game;
using testing_support::GameFixture;
using testing_support::SceneFixture;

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
  // A parse error is reported with the text of the command, while the result of run is handed back
  // so that each test can decide what it expects.
  bool run(const std::string& text) {
    EditorCommands::Call call;
    EXPECT_EQ(EditorCommands::parse(text, call), "") << text;
    return EditorCommands::run(engine, call);
  }
  ActorBase& player() { return *am().playerActor; }
  ActorBase& enemy(int i) { return *am().enemyActor[static_cast<std::size_t>(i)]; }
  // The player's team comes first, then enemies 0 to 2, the order of the expected lists below.
  std::vector<int> sizes() {
    std::vector<int> out{player().ChildCount()};
    for (int i = 0; i < 3; ++i) out.push_back(enemy(i).ChildCount());
    return out;
  }
};

// Two hidden skin panels, each over a container of tiles in which some slots carry no button, as the
// shop's grid has them.
struct ShopShelf : SceneFixture {
  // The tile names run on across both panels, so a list filled from the wrong container is noticed
  // at once.
  ShopShelf() {
    first = &panel("FirstShop", {"Tile0", "", "Tile1", "Tile2", ""});
    second = &panel("SecondShop", {"Tile3", "Tile4"});
  }
  SkinPnlCtrl& panel(const char* name, std::vector<std::string> slots) {
    engine::GameObject& root = object(name);
    // Hidden before its component is added. The container is created below it and so is inactive
    // too, which means that a search limited to active objects would find nothing.
    root.setActive(false);
    auto& ctrl = root.addComponent<SkinPnlCtrl>();
    engine::GameObject& container = object("Content", &root.transform());
    ctrl.skinBtnContainer = engine::Ref<engine::Transform>(container.transform());
    for (std::size_t i = 0; i < slots.size(); ++i) {
      // An empty name makes a slot without a button, named after its position. The refill has to
      // skip such slots without stopping at them.
      engine::GameObject& slot =
          object(slots[i].empty() ? "Slot" + std::to_string(i) : slots[i], &container.transform());
      if (!slots[i].empty()) slot.addComponent<SkinBtnCtrl>();
    }
    return ctrl;
  }
  bool run(const std::string& text) {
    EditorCommands::Call call;
    EXPECT_EQ(EditorCommands::parse(text, call), "") << text;
    return EditorCommands::run(engine, call);
  }
  static std::vector<std::string> tiles(const SkinPnlCtrl& panel) {
    std::vector<std::string> out;
    // A dead reference is written as "(gone)", so a list that was left alone can be told from one
    // that was refilled.
    for (const auto& b : panel.skinBtns) out.push_back(b ? b->gameObject().name() : "(gone)");
    return out;
  }
  SkinPnlCtrl* first = nullptr;
  SkinPnlCtrl* second = nullptr;
};

std::vector<std::string> labels(const engine::DebugSheet& sheet) {
  std::vector<std::string> out;
  for (const auto& c : sheet.commands) out.push_back(c.label);
  return out;
}

}  // namespace

TEST(EditorCommands, RemoveAllChildEmptiesThePlayersTeamAtTheEndOfTheFrameAndKeepsFaceChildren) {
  CommandFixture fx;
  ASSERT_EQ(fx.sizes(), (std::vector<int>{kPlayerStart, 3, 4, 4}));
  engine::Transform& master = fx.player().master->transform();
  // A plain object under the master that is no team member. The size stays at 2 after it is added,
  // and it has to survive the command.
  fx.object("LeftFace", &master);
  ASSERT_TRUE(fx.run("removeAllChild"));
  EXPECT_EQ(fx.player().ChildCount(), kPlayerStart);  // destruction waits for the end of the frame
  fx.frame();
  EXPECT_EQ(fx.sizes(), (std::vector<int>{0, 3, 4, 4}));
  // Losing all its members does not defeat a team, since the master itself remains.
  EXPECT_TRUE(fx.player().IsAlive());
  std::vector<std::string> left;
  for (int i = 0; i < master.childCount(); ++i) left.push_back(master.getChild(i).gameObject().name());
  // The order counts as well: the two children from the template come first, then the one added
  // above.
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
    // Each case needs its own match, because the members removed by one call would be missing in
    // the next.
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
    // Created anew for each call, so the count of one line below covers only this call.
    engine::LogCapture log;
    ASSERT_TRUE(fx.run(c.call));
    EXPECT_EQ(log.count("childCount:"), 1);
    EXPECT_TRUE(log.contains(c.line));
  }
}

TEST(EditorCommands, Speed0FreezesTheMatchClockAndSpeed1LetsItRunAgain) {
  CommandFixture fx;
  // The clock may already have moved during the fixture's first frame, so the test compares with
  // this reading and not with 0.
  float t0 = fx.am().crntTime;
  ASSERT_TRUE(fx.run("Speed0"));
  EXPECT_EQ(fx.engine.time().timeScale(), 0.0f);
  // A second passes for the engine, but with a time scale of 0 none of it reaches the match clock.
  fx.step(1.0);
  EXPECT_EQ(fx.am().crntTime, t0);
  ASSERT_TRUE(fx.run("Speed1"));
  EXPECT_EQ(fx.engine.time().timeScale(), 1.0f);
  fx.step(1.0);
  // The tolerance allows for the second being made up of whole frames.
  EXPECT_NEAR(fx.am().crntTime - t0, 1.0f, 0.02f);
}

TEST(EditorCommands, ResetSkinBtnsRefillsTheFirstSkinPanelsListFromItsContainerHiddenOrNot) {
  struct Case {
    const char* call;
    std::vector<std::string> first;
    std::vector<std::string> second;
  };
  // Without a target the first panel is refilled and the second keeps its single Tile4. With
  // SecondShop as the target it is the other way round, and the first panel even keeps its dead
  // entry.
  for (const Case& c : {Case{"resetSkinBtns", {"Tile0", "Tile1", "Tile2"}, {"Tile4"}},
                        Case{"resetSkinBtns@SecondShop", {"Tile2", "Tile0", "(gone)"}, {"Tile3", "Tile4"}}}) {
    SCOPED_TRACE(c.call);
    ShopShelf shelf;
    // Lists the command replaces: out of order, one entry pointing at a removed button.
    engine::Transform& tiles = shelf.first->skinBtnContainer->transform();
    // The index counts all the slots, including those without a button: child 0 is Tile0, child 2
    // is Tile1 and child 3 is Tile2.
    auto button = [&tiles](int child) {
      return engine::Ref<SkinBtnCtrl>(tiles.getChild(child).gameObject().getComponent<SkinBtnCtrl>());
    };
    engine::GameObject& doomed = shelf.object("Doomed");
    shelf.first->skinBtns = {button(3), button(0),
                             engine::Ref<SkinBtnCtrl>(doomed.addComponent<SkinBtnCtrl>())};
    shelf.engine.destroy(doomed);
    // The removal takes effect with this frame, after which the third entry points at nothing.
    shelf.frame();
    // Only the second of its two tiles, so a refill would be visible as Tile3 coming back in
    // front.
    shelf.second->skinBtns = {engine::Ref<SkinBtnCtrl>(
        shelf.second->skinBtnContainer->getChild(1).gameObject().getComponent<SkinBtnCtrl>())};
    ASSERT_TRUE(shelf.run(c.call));
    EXPECT_EQ(ShopShelf::tiles(*shelf.first), c.first);
    EXPECT_EQ(ShopShelf::tiles(*shelf.second), c.second);
    EXPECT_FALSE(shelf.first->gameObject().activeSelf());  // refilled, not opened
  }

  // The game's own panel, hidden behind the title: its list comes back whole and in the strip's order.
  GameFixture title;
  SkinPnlCtrl& shop = *SkinManager::Instance->skinPnl;
  ASSERT_FALSE(shop.gameObject().activeInHierarchy());
  // A copy, because the panel's own list is overwritten below.
  std::vector<engine::Ref<SkinBtnCtrl>> before = shop.skinBtns;
  ASSERT_EQ(before.size(), 24u);
  // Reversed and cut short: of the 24 buttons the last 20 remain, from the 24th down to the fifth.
  // Both the order and the missing four have to be restored.
  shop.skinBtns.assign(before.rbegin(), before.rend() - 4);
  EditorCommands::Call call;
  ASSERT_EQ(EditorCommands::parse("resetSkinBtns", call), "");
  ASSERT_TRUE(EditorCommands::run(title.engine, call));
  EXPECT_EQ(shop.skinBtns, before);
}

TEST(EditorCommands, UnknownNamesAreRefusedAndAMissingTargetRunsNothing) {
  EditorCommands::Call call;
  // The message is searched for its key words only, so the rest of its wording may change.
  EXPECT_NE(EditorCommands::parse("removeAll", call).find("unknown command"), std::string::npos);
  EXPECT_NE(EditorCommands::parse("Speed0@", call).find("no object after @"), std::string::npos);
  EXPECT_NE(EditorCommands::parse("", call).find("unknown command"), std::string::npos);

  GameFixture title;  // no match: the player's team does not exist
  // All four are valid commands, so parsing succeeds and only run can refuse them. The last names
  // an object that does not carry the component Speed0 acts on.
  for (const char* text :
       {"removeAllChild", "resetInspector", "removeAllChild@Nobody", "Speed0@ActorManager"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(EditorCommands::parse(text, call), "");
    EXPECT_FALSE(EditorCommands::run(title.engine, call));
  }
  // The refused Speed0 must not have stopped the clock on its way to returning false.
  EXPECT_EQ(title.engine.time().timeScale(), 1.0f);

  SceneFixture bare;  // no skin panel anywhere
  bare.object("Plain");
  ASSERT_EQ(EditorCommands::parse("resetSkinBtns", call), "");
  EXPECT_FALSE(EditorCommands::run(bare.engine, call));
}

TEST(EditorCommands, TheDebugPanelOffersEachCommandAsAButtonOnItsComponent) {
  CommandFixture fx;
  struct Case {
    engine::Component* component;
    std::vector<std::string> buttons;
  };
  ActorBase& enemy = fx.enemy(0);
  // Each component is offered only the commands that act on it, and the match manager, which has
  // none, gets an empty list.
  for (const Case& c : {Case{&enemy, {"Remove All Child"}},
                        Case{enemy.gameObject().getComponent<CountChild>(), {"ResetInspector"}},
                        Case{GameManager::instance.get(), {"Speed0", "Speed1"}},
                        Case{SkinManager::Instance->skinPnl.get(), {"ResetSkinBtns"}}, Case{&fx.am(), {}}}) {
    engine::DebugSheet sheet;
    EditorCommands::describe(*c.component, sheet);
    EXPECT_EQ(labels(sheet), c.buttons);
  }
  engine::DebugSheet sheet;
  EditorCommands::describe(enemy, sheet);
  ASSERT_EQ(sheet.commands.size(), 1u);
  // Pressing the button needs no target name, because the command is already tied to the component
  // the sheet was made for.
  sheet.commands[0].run();
  // As with the typed command, the members are gone only after the frame has ended.
  fx.frame();
  EXPECT_EQ(enemy.ChildCount(), 0);
}
