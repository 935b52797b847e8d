/*
 * Drives a horizontal scroll view with simulated pointer input and checks its normalised position,
 * its velocity and the clicks of buttons inside it. The fixture builds the window and the strip,
 * and the tests turn pixel distances into fractions of the 2000-unit range, so a 100-pixel drag
 * counts as 0.05. The drag and tap helpers send their pointer events first and then run one frame,
 * and results are read after that.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiFixture.h"

using engine::RectTransform;
using engine::ScrollRect;
using engine::Unit;
using engine::Vec2;
using testing_support::UiFixture;

namespace {

/// A 600-unit window (pixels 240..840 on a phone) over a 2600-unit strip: 2000 units can scroll.
struct StripFixture : UiFixture {
  StripFixture() {
    auto& view = rect("Scroll", {600, 300});
    view.gameObject().addComponent<engine::Image>();
    scroll = &view.gameObject().addComponent<ScrollRect>();
    content = &rect("Content", {2600, 300}, {0, 0}, &view.gameObject());
    content->anchorMin = content->anchorMax = {0, 0.5f};
    content->pivot = {0, 0.5f};
    // Set again because rect() applied its position before the anchors and pivot moved to the
    // window's left edge.
    content->setAnchoredPosition({0, 0});
    scroll->content = content;
    // Without inertia a finished drag leaves the strip where the pointer took it, so tests can
    // expect exact fractions. The fling test turns it back on.
    scroll->inertia = false;
  }

  // x is the button's centre measured from the strip's left edge: unscrolled, x = 100 covers
  // pixels 240..440.
  engine::Button& button(float x) {
    auto& rt = rect("Skin", {200, 200}, {x, 0}, &content->gameObject());
    rt.anchorMin = rt.anchorMax = {0, 0.5f};
    rt.setAnchoredPosition({x, 0});
    rt.gameObject().addComponent<engine::Image>();
    return rt.gameObject().addComponent<engine::Button>();
  }

  // Splits dx into equal moves, so -400 in four steps visits -100, -200, -300 and -400, then
  // releases at the last point. The only frame comes after the release.
  void drag(Vec2 from, float dx, int steps = 4) {
    input().pointerDown(0, from);
    for (int i = 1; i <= steps; ++i) input().pointerMove(0, from + Vec2(dx * float(i) / float(steps), 0));
    input().pointerUp(0, from + Vec2(dx, 0));
    frame();
  }

  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
};

TEST(UiScrollRect, NormalisedPositionRunsFromStartToEnd) {
  StripFixture fx;
  fx.frame();
  EXPECT_FLOAT_EQ(fx.scroll->horizontalNormalizedPosition(), 0.0f);
  fx.scroll->setHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(fx.scroll->horizontalNormalizedPosition(), 0.5f, 1e-5f);
  // Half of 2000 is 1000 units, which takes the strip's left edge from pixel 240 to -760. No frame
  // runs between the setter and this read.
  EXPECT_NEAR(fx.content->screenRect().x, 240 - 1000, 1e-2f);
  fx.scroll->setHorizontalNormalizedPosition(1.0f);
  EXPECT_NEAR(fx.content->screenRect().x + 2600, 840, 1e-2f);
}

TEST(UiScrollRect, DraggingMovesTheContentAndStopsAtTheEnds) {
  StripFixture fx;
  fx.frame();
  fx.drag({540, 960}, -400);
  EXPECT_NEAR(fx.scroll->horizontalNormalizedPosition(), 0.2f, 1e-4f);
  fx.drag({540, 960}, 1000);
  EXPECT_NEAR(fx.scroll->horizontalNormalizedPosition(), 0.0f, 1e-5f);
  fx.scroll->setHorizontalNormalizedPosition(0.9f);
  // Only 200 units are left at 0.9; 400 more would give 1.1, so the position must be held at 1.
  fx.drag({540, 960}, -400);
  EXPECT_NEAR(fx.scroll->horizontalNormalizedPosition(), 1.0f, 1e-5f);
}

TEST(UiScrollRect, DragFromAButtonScrollsWithoutClicking) {
  StripFixture fx;
  int clicks = 0;
  fx.button(100).onClick().subscribe([&](const Unit&) { ++clicks; });
  fx.frame();
  fx.tap({240 + 100, 960});
  EXPECT_EQ(clicks, 1);
  fx.drag({240 + 120, 960}, -100);
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(fx.scroll->horizontalNormalizedPosition(), 0.05f, 1e-4f);
  // A wobble below the drag threshold is still a tap (the button is now centred on pixel 240).
  fx.drag({240, 960}, 5);
  EXPECT_EQ(clicks, 2);
}

TEST(UiScrollRect, ContentOutsideTheWindowIsClippedForPointers) {
  StripFixture fx;
  int clicks = 0;
  fx.button(700).onClick().subscribe([&](const Unit&) { ++clicks; });  // pixels 840..1040, past the window
  fx.frame();
  // Within the button's own rectangle but right of the window's edge at 840.
  fx.tap({1000, 960});
  EXPECT_EQ(clicks, 0);
  fx.scroll->setHorizontalNormalizedPosition(0.25f);  // 500 units left: now 340..540
  fx.frame();
  fx.tap({440, 960});
  EXPECT_EQ(clicks, 1);
}

TEST(UiScrollRect, FlingGlidesAndSettingThePositionStopsIt) {
  StripFixture fx;
  fx.scroll->inertia = true;
  fx.frame();
  fx.input().pointerDown(0, {700, 960});
  // Unlike drag(), this runs a frame after each move, so the 180 pixels of travel are spread over
  // time and leave a speed at release.
  for (int i = 1; i <= 6; ++i) {
    fx.input().pointerMove(0, {700.0f - 30.0f * float(i), 960});
    fx.frame();
  }
  fx.input().pointerUp(0, {520, 960});
  fx.frame();
  float released = fx.scroll->horizontalNormalizedPosition();
  EXPECT_LT(fx.scroll->velocity(), 0.0f);  // content moving left
  fx.step(0.3);
  float glided = fx.scroll->horizontalNormalizedPosition();
  EXPECT_GT(glided, released + 0.01f);
  fx.step(5.0);
  EXPECT_EQ(fx.scroll->velocity(), 0.0f);
  EXPECT_LE(fx.scroll->horizontalNormalizedPosition(), 1.0f);

  fx.scroll->setHorizontalNormalizedPosition(0.3f);
  fx.frame();
  EXPECT_NEAR(fx.scroll->horizontalNormalizedPosition(), 0.3f, 1e-5f);
}

TEST(UiScrollRect, ContentNarrowerThanTheWindowStaysAtZero) {
  StripFixture fx;
  // 400 units in a 600-unit window leave nothing to scroll, so both the resting position and a
  // drag must give exactly 0.
  fx.content->sizeDelta = {400, 300};
  fx.frame();
  EXPECT_EQ(fx.scroll->horizontalNormalizedPosition(), 0.0f);
  fx.drag({540, 960}, -200);
  EXPECT_EQ(fx.scroll->horizontalNormalizedPosition(), 0.0f);
}

}  // namespace
