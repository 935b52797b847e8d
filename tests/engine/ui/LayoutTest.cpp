/*
 * Checks how anchors, pivots, offsets, scale and rotation become rectangles on screens of
 * different sizes. Three spaces meet here: screen pixels from the lower-left corner, canvas units,
 * which are pixels divided by the canvas's scale factor, and local positions measured from the
 * parent's pivot. The rectangle tests set up a RectTransform, run a frame and compare the result
 * with margins worked out by hand; the canvas tests read the scale factor and size directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/ui/UiFixture.h"
#include "support/RectNear.h"

using engine::Rect;
using engine::RectTransform;
using engine::Vec2;
using testing_support::expectRectNear;
using testing_support::UiFixture;

namespace {

// For 1536 x 2048 the ratios to the 1080 x 1920 reference are 1.4222 and 1.0667, and sqrt(1.4222 *
// 1.0667) = 1.2317.
struct ScreenCase {
  int width, height;
  float scale;  // the geometric mean of the two ratios for an even width/height match
};

class UiLayoutAtScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(UiLayoutAtScreen, CanvasScalesTheReferenceResolution) {
  auto [w, h, s] = GetParam();
  UiFixture fx(w, h);
  EXPECT_NEAR(fx.canvas->scaleFactor(), s, 1e-4f);
  Vec2 size = fx.canvas->size();
  // On the tablet this makes the canvas about 1247 x 1663 units, so neither axis equals the
  // reference.
  EXPECT_NEAR(size.x, float(w) / s, 0.01f);
  EXPECT_NEAR(size.y, float(h) / s, 0.01f);
  // The canvas's own rectangle is centred on its pivot, as the off-screen cursors expect.
  expectRectNear(fx.canvasObject->getComponent<RectTransform>()->rect(),
                 {-size.x / 2, -size.y / 2, size.x, size.y}, 0.01f);
}

TEST_P(UiLayoutAtScreen, CornerAnchoredRectSticksToItsCorner) {
  auto [w, h, s] = GetParam();
  UiFixture fx(w, h);
  auto& rt = fx.rect("Score", {200, 100});
  rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
  rt.setAnchoredPosition({-20, -30});
  fx.frame();
  // The pivot is the rectangle's own upper-right corner, so its lower-left corner lies 20 + 200 =
  // 220 and 30 + 100 = 130 units in from the screen's upper-right corner.
  expectRectNear(rt.screenRect(), {float(w) - 220 * s, float(h) - 130 * s, 200 * s, 100 * s}, 0.01f);
  EXPECT_NEAR(rt.anchoredPosition().x, -20, 1e-3f);
}

TEST_P(UiLayoutAtScreen, StretchedRectKeepsItsMargins) {
  auto [w, h, s] = GetParam();
  UiFixture fx(w, h);
  auto& rt = fx.rect("Panel", {0, 0});
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.setOffsetMin({10, 40});
  // Offsets run from the anchors to the rectangle's corners, so an inset at the upper right is
  // negative. Margins of 10 and 40 on both sides take 20 off the width and 80 off the height.
  rt.setOffsetMax({-10, -40});
  fx.frame();
  expectRectNear(rt.screenRect(), {10 * s, 40 * s, float(w) - 20 * s, float(h) - 80 * s}, 0.01f);
  // A child anchored at the bottom centre of the stretched panel.
  auto& child = fx.rect("Button", {300, 120}, {0, 0}, &rt.gameObject());
  child.anchorMin = child.anchorMax = {0.5f, 0};
  child.pivot = {0.5f, 0};
  child.setAnchoredPosition({0, 60});
  fx.frame();
  // The panel's bottom edge is already 40 units up, so the child starts at 40 + 60 = 100. Half its
  // width of 300 puts the left edge 150 units left of the middle.
  expectRectNear(child.screenRect(), {float(w) / 2 - 150 * s, 100 * s, 300 * s, 120 * s}, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(UiPhoneAndTablet, UiLayoutAtScreen,
                         ::testing::Values(ScreenCase{1080, 1920, 1.0f}, ScreenCase{1536, 2048, 1.231680f}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, hence the
                           // plain x.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(UiLayout, ScreenChangeKeepsAnchoredPositionAndMovesTheObject) {
  UiFixture fx(1080, 1920);
  auto& rt = fx.rect("Kills", {100, 100});
  rt.anchorMin = rt.anchorMax = {0, 1};
  rt.setAnchoredPosition({80, -80});
  fx.frame();
  Vec2 before(rt.transform().localPosition());
  // The upper-left anchor is (-540, 960) from the canvas centre, and the anchored position counts
  // from there.
  EXPECT_NEAR(before.x, -540 + 80, 1e-3f);
  EXPECT_NEAR(before.y, 960 - 80, 1e-3f);

  fx.engine.system<engine::Screen>().setSize(1536, 2048);
  fx.frame();
  Vec2 size = fx.canvas->size();
  EXPECT_NEAR(rt.anchoredPosition().x, 80, 1e-3f);
  // The same 80 units now start from a corner about 623.5 units left of the centre, so local x
  // moves from -460 to about -543.5.
  EXPECT_NEAR(rt.transform().localPosition().x, -size.x / 2 + 80, 1e-2f);
  EXPECT_NEAR(rt.transform().localPosition().y, size.y / 2 - 80, 1e-2f);
}

TEST(UiLayout, LocalPositionIsCanvasUnitsFromTheParentPivot) {
  // A tween of local y to 260 moves a centred popup up 260 canvas units, on any screen.
  UiFixture fx(1536, 2048);
  auto& rt = fx.rect("Popup", {100, 100});
  fx.frame();
  float s = fx.canvas->scaleFactor();
  Rect start = rt.screenRect();
  rt.transform().setLocalPosition({0, 260, 0});
  fx.frame();
  // 260 units are about 320 pixels at this scale.
  EXPECT_NEAR(rt.screenRect().y - start.y, 260 * s, 0.01f);
  EXPECT_NEAR(rt.anchoredPosition().y, 260, 1e-3f);
  // World positions of UI objects are pixels.
  EXPECT_NEAR(rt.transform().position().x, 768, 0.01f);
  EXPECT_NEAR(rt.transform().position().y, 1024 + 260 * s, 0.01f);
}

TEST(UiLayout, ChangingAnchorsKeepsTheAnchoredPosition) {
  UiFixture fx;
  auto& rt = fx.rect("Arrow", {50, 50}, {10, 20});
  rt.anchorMin = rt.anchorMax = {0, 0};
  fx.frame();
  // The pivot stays (10, 20) from the anchor, which is now the screen's lower-left corner. Half
  // the size of 50 comes off to reach the rectangle's corner.
  EXPECT_NEAR(rt.screenRect().x, 10 - 25, 1e-3f);
  EXPECT_NEAR(rt.screenRect().y, 20 - 25, 1e-3f);
}

TEST(UiLayout, ScaleAndRotationShowInScreenRectAndHits) {
  UiFixture fx;
  auto& rt = fx.rect("Cursor", {200, 100});
  rt.transform().setLocalRotation(engine::eulerDegrees({0, 0, 90}));
  rt.transform().setLocalScale({2, 2, 2});
  fx.frame();
  // Scaling by 2 makes 400 x 200, and the quarter turn swaps the sides to 200 x 400 around the
  // centre (540, 960).
  expectRectNear(rt.screenRect(), {540 - 100, 960 - 200, 200, 400}, 0.01f);
  EXPECT_TRUE(rt.containsScreenPoint({540, 960 + 190}));
  // 150 to the right is past the turned half width of 100, but would be a hit if the rotation were
  // ignored and the half width were 200.
  EXPECT_FALSE(rt.containsScreenPoint({540 + 150, 960}));
}

}  // namespace

// Expand takes the smaller of the two ratios, so the whole reference fits and the other axis gains
// units. For the tablet that is min(1.4222, 1.0667) = 1.0667, giving 1440 x 1920.
TEST(UiLayout, ExpandFitsTheWholeReferenceOnAnyScreen) {
  struct Case {
    const char* name;
    int width, height;
    float scale;
    Vec2 size;  // of the canvas, in canvas units
  };
  for (const Case& c : {
           Case{"16:9 phone", 1080, 1920, 1.0f, {1080, 1920}},
           Case{"half-size phone", 540, 960, 0.5f, {1080, 1920}},
           Case{"tall phone grows taller", 1080, 2340, 1.0f, {1080, 2340}},
           Case{"tablet grows wider", 1536, 2048, 1.0666667f, {1440, 1920}},
           Case{"landscape phone", 2340, 1080, 0.5625f, {4160, 1920}},
           Case{"landscape tablet", 2048, 1536, 0.8f, {2560, 1920}},
       }) {
    SCOPED_TRACE(c.name);
    UiFixture fx(c.width, c.height);
    fx.canvas->settings.scaleMode = engine::Canvas::ScaleMode::Expand;
    // No frame runs after the mode changes, so both getters must follow the settings at once.
    EXPECT_NEAR(fx.canvas->scaleFactor(), c.scale, 1e-5f);
    EXPECT_NEAR(fx.canvas->size().x, c.size.x, 0.05f);
    EXPECT_NEAR(fx.canvas->size().y, c.size.y, 0.05f);
  }
}
