/*
 * Checks how a fixed frame is fitted into a window of another shape, and what size and safe area
 * the named device profiles give. The Letterbox tests build one box per table row and convert
 * points both ways, with the flip between window y and frame y worked into the expected values.
 * The DeviceProfile tests look profiles up by name, and one of them applies a profile to the
 * engine's Screen and asks the Screen about points in and out of the safe area.
 */
#include <gtest/gtest.h>

#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Letterbox.h"
#include "support/SceneFixture.h"

using namespace engine;

// The smaller of the two side ratios sets the scale, and the room left over is split into two
// equal bars. In the 1000 x 960 window the ratios are about 0.93 and 0.5, so the picture is 540 x
// 960 and each side bar is (1000 - 540) / 2 = 230.
TEST(Letterbox, FitsTheFrameCentredAndMapsWindowPointsIntoFramePixels) {
  struct Case {
    const char* what;
    int drawableW, drawableH;
    // In window pixels, but with y counted from the bottom; the corner checks therefore subtract
    // it from drawableH to get a window point.
    Rect target;
  };
  // A 1080 x 1920 phone frame.
  const Case cases[] = {
      {"same size", 1080, 1920, {0, 0, 1080, 1920}},
      {"half size", 540, 960, {0, 0, 540, 960}},
      {"wider window: bars left and right", 1000, 960, {230, 0, 540, 960}},
      {"taller window: bars top and bottom", 540, 1160, {0, 100, 540, 960}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Letterbox box(1080, 1920, c.drawableW, c.drawableH);
    EXPECT_EQ(box.target(), c.target);
    // The frame's corners: window y runs down from the top, frame y up from the bottom.
    Vec2 topLeft = box.toFrame({c.target.x, float(c.drawableH) - (c.target.y + c.target.height)});
    Vec2 bottomRight = box.toFrame({c.target.x + c.target.width, float(c.drawableH) - c.target.y});
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 1920.0f, 1e-3f);
    EXPECT_NEAR(bottomRight.x, 1080.0f, 1e-3f);
    EXPECT_NEAR(bottomRight.y, 0.0f, 1e-3f);
  }
  // On the bars a point maps outside the frame.
  EXPECT_LT(Letterbox(1080, 1920, 1000, 960).toFrame({10, 480}).x, 0.0f);
}

TEST(Letterbox, MapsFramePixelsBackToWhereTheyShowInTheWindow) {
  struct Case {
    const char* what;
    int drawableW, drawableH;
    // The expected y is drawableH - (bar + frame.y * scale): the button's corner gives 960 - (0 +
    // 1640 * 0.5) = 140, and the bar of 100 gives 1160 - (100 + 0) = 1060.
    Vec2 frame, drawable;
  };
  // A 1080 x 1920 phone frame; frame y runs up from the bottom, window y down from the top.
  const Case cases[] = {
      {"same size: the lower-left corner", 1080, 1920, {0, 0}, {0, 1920}},
      {"same size: the upper-right corner", 1080, 1920, {1080, 1920}, {1080, 0}},
      {"half size: the centre", 540, 960, {540, 960}, {270, 480}},
      {"half size: a button's corner", 540, 960, {100, 1640}, {50, 140}},
      {"bars left and right: the upper-left corner", 1000, 960, {0, 1920}, {230, 0}},
      {"bars left and right: the lower-right corner", 1000, 960, {1080, 0}, {770, 960}},
      {"bars top and bottom: the lower-left corner", 540, 1160, {0, 0}, {0, 1060}},
      {"bars top and bottom: the upper-right corner", 540, 1160, {1080, 1920}, {540, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Letterbox box(1080, 1920, c.drawableW, c.drawableH);
    Vec2 d = box.toDrawable(c.frame);
    EXPECT_NEAR(d.x, c.drawable.x, 1e-3f);
    EXPECT_NEAR(d.y, c.drawable.y, 1e-3f);
    // Starts from the computed point, not the table's, so the two conversions must undo each
    // other.
    Vec2 back = box.toFrame(d);
    EXPECT_NEAR(back.x, c.frame.x, 1e-3f);
    EXPECT_NEAR(back.y, c.frame.y, 1e-3f);
  }
}

TEST(DeviceProfile, PhonesAndTabletWithTheirSafeAreas) {
  const DeviceProfile* tall = DeviceProfile::find("phone-tall");
  ASSERT_NE(tall, nullptr);
  EXPECT_EQ(tall->width, 1080);
  EXPECT_EQ(tall->height, 2340);
  EXPECT_EQ(tall->safeArea, (Rect{0, 102, 1080, 2106}));
  EXPECT_EQ(DeviceProfile::find("tablet")->width, 1536);
  EXPECT_EQ(DeviceProfile::find("tablet")->height, 2048);
  // An unknown name gives null, not the default profile.
  EXPECT_EQ(DeviceProfile::find("watch"), nullptr);
  EXPECT_EQ(DeviceProfile::defaultProfile().name, "phone");

  testing_support::SceneFixture fx;
  Screen& screen = fx.engine.system<Screen>();
  tall->applyTo(screen);
  EXPECT_EQ(screen.height(), 2340);
  EXPECT_EQ(screen.device(), "phone-tall");
  // The safe area runs from y 102 to 102 + 2106 = 2208, so 2300 lies above it and 1200 inside.
  EXPECT_FALSE(screen.safeArea().contains(540, 2300)) << "under the notch";
  EXPECT_TRUE(screen.safeArea().contains(540, 1200));
}

TEST(DeviceProfile, EveryProfileWithItsShapeAndSafeArea) {
  struct Case {
    const char* name;
    int width, height;
    // The landscape phone loses 132 on both sides (132 + 2076 = 2208 of 2340) and 63 at the
    // bottom, while 63 + 1017 = 1080 reaches the top edge.
    Rect safe;
  };
  for (const Case& c : {
           Case{"phone", 1080, 1920, {0, 0, 1080, 1920}},
           Case{"phone-tall", 1080, 2340, {0, 102, 1080, 2106}},
           Case{"tablet", 1536, 2048, {0, 0, 1536, 2048}},
           Case{"phone-landscape", 2340, 1080, {132, 63, 2076, 1017}},
           Case{"tablet-landscape", 2048, 1536, {0, 0, 2048, 1536}},
       }) {
    SCOPED_TRACE(c.name);
    const DeviceProfile* p = DeviceProfile::find(c.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, c.width);
    EXPECT_EQ(p->height, c.height);
    EXPECT_EQ(p->safeArea, c.safe);
  }
  // Compares order as well as content, so a new profile also needs its place in this list.
  EXPECT_EQ(DeviceProfile::names(), (std::vector<std::string>{"phone", "phone-tall", "tablet",
                                                              "phone-landscape", "tablet-landscape"}));
}
