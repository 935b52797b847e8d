/*
 * Checks that a panel with SafeArea covers the usable part of the screen, first as anchor
 * fractions on a bare canvas, then as laid-out pixels in the game's scene. Screen::setSize
 * supplies both the size and the safe rectangle, a frame lets the component turn them into
 * anchors, and UISystem::layout turns the anchors into rectangles. After a change of screen, a
 * frame and then a layout must therefore run before the panel's screenRect is compared.
 */
#include "game/services/SafeArea.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiFixture.h"
#include "game/GameFixture.h"
#include "game/match/ActorManager.h"
#include "game/panels/GameoverPnlCtrl.h"
#include "support/RectNear.h"

using engine::Rect;
using engine::RectTransform;
using engine::Vec2;
using testing_support::expectRectNear;

namespace {

TEST(SafeArea, AnchorsThePanelOnTheSafeAreaAndLeavesItsOffsets) {
  struct Case {
    const char* name;
    int width, height;
    Rect safe;
    // The safe rectangle's edges as fractions of the screen. For the notch case, the lower y is
    // 102 / 2340 = 0.0436 and the upper is (102 + 2106) / 2340 = 0.9436.
    Vec2 anchorMin, anchorMax;
  };
  for (const Case& c : {
           Case{"whole screen", 1080, 1920, {0, 0, 1080, 1920}, {0, 0}, {1, 1}},
           Case{
               "notch and gesture bar", 1080, 2340, {0, 102, 1080, 2106}, {0, 0.04358974f}, {1, 0.94358975f}},
           Case{"turned, insets on both sides",
                2340,
                1080,
                {132, 63, 2076, 1017},
                {0.05641026f, 0.05833333f},
                {0.94358975f, 1}},
           Case{"a corner of the screen", 1000, 500, {100, 50, 400, 200}, {0.1f, 0.1f}, {0.5f, 0.5f}},
       }) {
    SCOPED_TRACE(c.name);
    testing_support::UiFixture fx(c.width, c.height);
    // The fixture was given a size alone, so the same size is set again with the safe rectangle,
    // before the component is added.
    fx.engine.system<engine::Screen>().setSize(c.width, c.height, c.safe);
    RectTransform& rt = fx.rect("Panel", {0, 0});
    // The four offsets all differ, so one that is reset, swapped or given the wrong sign when the
    // anchors move will show.
    rt.setOffsetMin({10, 20});
    rt.setOffsetMax({-30, -40});
    rt.gameObject().addComponent<game::SafeArea>();
    fx.frame();
    EXPECT_NEAR(rt.anchorMin.x, c.anchorMin.x, 1e-6f);
    EXPECT_NEAR(rt.anchorMin.y, c.anchorMin.y, 1e-6f);
    EXPECT_NEAR(rt.anchorMax.x, c.anchorMax.x, 1e-6f);
    EXPECT_NEAR(rt.anchorMax.y, c.anchorMax.y, 1e-6f);
    EXPECT_NEAR(rt.offsetMin().x, 10, 1e-3f);
    EXPECT_NEAR(rt.offsetMin().y, 20, 1e-3f);
    EXPECT_NEAR(rt.offsetMax().x, -30, 1e-3f);
    EXPECT_NEAR(rt.offsetMax().y, -40, 1e-3f);
  }
}

// The game scene's HUD on a phone that the player turns, then on a window resized to a square: its
// safe-area panel covers the new safe area from the very next frame.
TEST(SafeArea, TheScenesPanelFollowsATurnedScreenAndAResizedWindowInTheNextFrame) {
  testing_support::GameFixture fx(*engine::DeviceProfile::find("phone-tall"));
  auto& screen = fx.engine.system<engine::Screen>();
  auto& ui = fx.engine.system<engine::UISystem>();
  RectTransform& panel = *fx.engine.findObject("SafeArea")->getComponent<RectTransform>();
  // The test runs no frame before this layout: the scene's panel must already have its anchors
  // when the fixture is ready.
  ui.layout();
  expectRectNear(panel.screenRect(), {0, 102, 1080, 2106}, 0.05f);

  struct Step {
    const char* name;
    int width, height;
    Rect safe;
  };
  // The steps share one game and their order matters. Each starts from the anchors the step before
  // left, and the last returns to the first screen, so an error that builds up from turn to turn
  // would show.
  for (const Step& s : {
           Step{"turned on its side", 2340, 1080, {132, 63, 2076, 1017}},
           Step{"a square window", 900, 900, {0, 0, 900, 900}},
           Step{"back upright", 1080, 2340, {0, 102, 1080, 2106}},
       }) {
    SCOPED_TRACE(s.name);
    screen.setSize(s.width, s.height, s.safe);
    fx.frame();
    ui.layout();  // what drawing the frame does
    expectRectNear(panel.screenRect(), s.safe, 0.05f);
    // The countdown's plate stays whole inside it.
    fx.am().headerPnl->setActive(true);
    Rect timer = fx.engine.findObject("TimerBG")->getComponent<RectTransform>()->screenRect();
    EXPECT_GE(timer.x, s.safe.x);
    EXPECT_LE(timer.x + timer.width, s.safe.x + s.safe.width);
    EXPECT_LE(timer.y + timer.height, s.safe.y + s.safe.height + 0.05f);
  }
}

TEST(SafeArea, AResultPanelDimsTheWholeScreenAndKeepsItsCardInTheSafeArea) {
  testing_support::GameFixture fx(*engine::DeviceProfile::find("phone-landscape"));
  auto& ui = fx.engine.system<engine::UISystem>();
  engine::GameObject& panel = fx.am().gameoverPnl->gameObject();
  // The panel is switched on directly, without playing a match to its end, as only its layout
  // matters here.
  panel.setActive(true);
  fx.frame();
  ui.layout();
  expectRectNear(panel.getComponent<RectTransform>()->screenRect(), {0, 0, 2340, 1080}, 0.05f);
  // The panel's root spans the whole screen so that the dimming reaches the edges; its Content
  // child is the part fitted to the safe area.
  engine::Transform* content = panel.transform().find("Content");
  ASSERT_NE(content, nullptr);
  expectRectNear(content->gameObject().getComponent<RectTransform>()->screenRect(), {132, 63, 2076, 1017},
                 0.05f);
  for (const char* name : {"Card", "BackBtn"}) {
    SCOPED_TRACE(name);
    Rect r = content->find(name)->gameObject().getComponent<RectTransform>()->screenRect();
    // These bounds are the safe rectangle's edges: y runs from 63 to 63 + 1017 = 1080, and x from
    // 132 to 132 + 2076 = 2208, which is 2340 - 132.
    EXPECT_GE(r.y, 63.0f);
    EXPECT_LE(r.y + r.height, 1080.0f);
    EXPECT_GE(r.x, 132.0f);
    EXPECT_LE(r.x + r.width, 2340.0f - 132.0f);
  }
}

}  // namespace
