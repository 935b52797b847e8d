/*
 * Feeds finger and key events into the fixture's input, runs a frame and reads the values the
 * Joystick reports. A table of single drags covers clamping, range, dead zone, axis choice and
 * snapping, each compared with an expected pair of axis values. The remaining tests follow the
 * ring and knob on screen, the areas where a finger is ignored, the switch between keys and
 * finger, and a scaled canvas. Every reading of the stick comes after a frame() call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiFixture.h"

using engine::Joystick;
using engine::Key;
using engine::Vec2;
using testing_support::UiFixture;

namespace {

constexpr float kRadius = 160.0f;  // the default ring is 320 across

/// A joystick over the lower half of a phone screen.
struct JoystickFixture : UiFixture {
  JoystickFixture() {
    // A zero size with anchors from (0, 0) to (1, 0.5) makes the area follow the canvas: on 1080 x
    // 1920 it covers y from 0 to 960.
    auto& area = rect("Joystick", {0, 0});
    area.anchorMin = {0, 0};
    area.anchorMax = {1, 0.5f};
    stick = &area.gameObject().addComponent<Joystick>();
  }

  // The finger is left down so the stick can be read while held; a test that needs the release
  // calls pointerUp with the same id.
  void drag(Vec2 from, Vec2 to, int id = 1) {
    input().pointerDown(id, from);
    input().pointerMove(id, to);
    frame();
  }

  Joystick* stick = nullptr;
};

Vec2 polar(float length, float degrees) {
  float r = glm::radians(degrees);
  return {length * std::cos(r), length * std::sin(r)};
}

// The defaults describe a plain joystick, so a row names only the settings it changes. The
// expected pair is (horizontal, vertical).
struct DragCase {
  const char* name;
  float length;  // in ring radii
  float degrees;
  float handleRange = 1.0f;
  float deadZone = 0.0f;
  Joystick::AxisOptions axes = Joystick::AxisOptions::Both;
  bool snap = false;
  Vec2 expected{0.0f};
};

class UiJoystickDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(UiJoystickDrag, GivesTheExpectedValues) {
  const DragCase& c = GetParam();
  JoystickFixture fx;
  fx.stick->handleRange = c.handleRange;
  fx.stick->deadZone = c.deadZone;
  fx.stick->axisOptions = c.axes;
  fx.stick->snapX = fx.stick->snapY = c.snap;
  Vec2 start(540, 400);
  // The ring appears where the finger lands, so only the offset from the start counts. The canvas
  // scale is 1 here, which lets canvas units serve as pixels.
  fx.drag(start, start + polar(c.length * kRadius, c.degrees));
  EXPECT_NEAR(fx.stick->horizontal(), c.expected.x, 1e-4f);
  EXPECT_NEAR(fx.stick->vertical(), c.expected.y, 1e-4f);
}

// A pull of 0.5 radii at 30 degrees gives (0.5 cos 30, 0.5 sin 30) = (0.433, 0.25). Past the ring
// the length is capped at 1, giving (0.866, 0.5). A handleRange of 2 halves the values. A dead
// zone of 0.6 zeroes the 0.5 pull, while 0.4 lets it through unchanged. With snap each axis
// becomes -1, 0 or 1: at 10 degrees the vertical part drops out, at -80 the horizontal one.
INSTANTIATE_TEST_SUITE_P(
    UiDrags, UiJoystickDrag,
    ::testing::Values(
        DragCase{.name = "HalfRadiusAt30", .length = 0.5f, .degrees = 30, .expected = {0.4330127f, 0.25f}},
        DragCase{
            .name = "PastTheRingIsClamped", .length = 2.0f, .degrees = 30, .expected = {0.8660254f, 0.5f}},
        DragCase{.name = "WiderRange",
                 .length = 0.5f,
                 .degrees = 30,
                 .handleRange = 2.0f,
                 .expected = {0.2165064f, 0.125f}},
        DragCase{
            .name = "InsideDeadZone", .length = 0.5f, .degrees = 30, .deadZone = 0.6f, .expected = {0, 0}},
        DragCase{.name = "OutsideDeadZoneIsNotRescaled",
                 .length = 0.5f,
                 .degrees = 30,
                 .deadZone = 0.4f,
                 .expected = {0.4330127f, 0.25f}},
        DragCase{.name = "HorizontalOnly",
                 .length = 0.5f,
                 .degrees = 30,
                 .axes = Joystick::AxisOptions::Horizontal,
                 .expected = {0.4330127f, 0}},
        DragCase{.name = "SnapDiagonal", .length = 0.5f, .degrees = 30, .snap = true, .expected = {1, 1}},
        DragCase{.name = "SnapNearlyRight", .length = 0.5f, .degrees = 10, .snap = true, .expected = {1, 0}},
        DragCase{
            .name = "SnapNearlyDown", .length = 0.5f, .degrees = -80, .snap = true, .expected = {0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UiJoystick, AppearsUnderTheFingerAndHidesOnRelease) {
  JoystickFixture fx;
  fx.frame();
  auto& ring = fx.stick->background->gameObject();
  EXPECT_FALSE(ring.activeSelf());
  fx.drag({300, 500}, {300 + 80, 500});
  EXPECT_TRUE(ring.activeSelf());
  EXPECT_NEAR(ring.transform().position().x, 300, 1e-3f);
  EXPECT_NEAR(ring.transform().position().y, 500, 1e-3f);
  // A pull of 80 is half the ring's radius, so the knob stays under the finger at 300 + 80 instead
  // of being clamped.
  EXPECT_NEAR(fx.stick->knob->transform().position().x, 380, 1e-3f);
  EXPECT_TRUE(fx.stick->held());

  fx.input().pointerUp(1, {380, 500});
  fx.frame();
  EXPECT_FALSE(ring.activeSelf());
  EXPECT_FALSE(fx.stick->held());
  EXPECT_EQ(fx.stick->direction(), Vec2(0));
}

TEST(UiJoystick, IgnoresFingersOutsideItsAreaAndUnderAButton) {
  JoystickFixture fx;
  fx.drag({540, 1400}, {640, 1400});  // upper half
  EXPECT_FALSE(fx.stick->held());
  EXPECT_EQ(fx.stick->horizontal(), 0.0f);

  // The centre (0, -760) is pixel (540, 200), inside the stick's own area, so here it is the
  // button that keeps the finger away.
  auto& pause = fx.rect("Pause", {200, 200}, {0, -760});  // over the stick's area, drawn later
  pause.gameObject().addComponent<engine::Image>();
  pause.gameObject().addComponent<engine::Button>();
  // Finger 1 is still down from the first drag, so this press needs another id.
  fx.drag({540, 200}, {640, 200}, 2);
  EXPECT_FALSE(fx.stick->held());
}

TEST(UiJoystick, KeysDriveItWhileNoFingerIsOnIt) {
  JoystickFixture fx;
  fx.input().keyDown(Key::D);
  fx.input().keyDown(Key::Up);
  fx.frame();
  // The two keys add up to (1, 1), normalised to 1 / sqrt(2) = 0.7071 per axis. Letters and arrows
  // can be mixed.
  EXPECT_NEAR(fx.stick->horizontal(), 0.7071068f, 1e-5f);
  EXPECT_NEAR(fx.stick->vertical(), 0.7071068f, 1e-5f);

  // A finger takes over from the keys.
  fx.drag({540, 400}, {540 - 80, 400});
  // 80 / 160 to the left, although D and Up are still held.
  EXPECT_NEAR(fx.stick->horizontal(), -0.5f, 1e-4f);
  EXPECT_NEAR(fx.stick->vertical(), 0.0f, 1e-4f);
  fx.input().pointerUp(1, {460, 400});
  // The keys must go up too, or they would drive the stick again once the finger is gone.
  fx.input().keyUp(Key::D);
  fx.input().keyUp(Key::Up);
  fx.frame();
  EXPECT_EQ(fx.stick->direction(), Vec2(0));

  fx.stick->axisOptions = Joystick::AxisOptions::Horizontal;
  fx.input().keyDown(Key::W);
  fx.input().keyDown(Key::A);
  fx.frame();
  // W is dropped before normalising, so A alone gives the full -1 and not -0.7071.
  EXPECT_EQ(fx.stick->direction(), Vec2(-1, 0));
}

TEST(UiJoystick, ScalesWithTheCanvasOnATablet) {
  UiFixture fx(1536, 2048);
  auto& area = fx.rect("Joystick", {1080, 900});
  auto& stick = area.gameObject().addComponent<Joystick>();
  float s = fx.canvas->scaleFactor();
  fx.input().pointerDown(1, {768, 1024});
  // Half a radius is 80 canvas units, turned into pixels by s. With s about 1.23, a plain 80
  // pixels would read only about 0.41.
  fx.input().pointerMove(1, {768, 1024 + 0.5f * kRadius * s});
  fx.frame();
  EXPECT_NEAR(stick.vertical(), 0.5f, 1e-4f);
}

}  // namespace
