/*
 * Sends presses, moves and releases in screen pixels through the fixture and counts the clicks
 * that reach a button or graphic. Between them the tests settle which graphic wins under a point,
 * from drawing order, canvas sort order, raycastTarget and active state, and which object up the
 * hierarchy then gets the click. Counts come from subscriptions and are read after a tap or a
 * frame has handled the input.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

using engine::Button;
using engine::Image;
using engine::Unit;
using engine::Vec2;
using testing_support::UiFixture;

namespace {

// The subscription keeps this object's address, so a counter must stay where it was built,
// uncopied, for as long as clicks can arrive.
struct ClickCounter {
  explicit ClickCounter(Button& b) {
    b.onClick().subscribe([this](const Unit&) { ++count; });
  }
  int count = 0;
};

/// A 300 x 120 button centred at (x, y) pixels on the phone canvas.
Button& makeButton(UiFixture& fx, const char* name, Vec2 at) {
  // Rectangle positions count from the canvas centre, so pixel (540, 600) becomes (0, -360) at
  // scale 1.
  auto& rt = fx.rect(name, {300, 120}, at - Vec2(540, 960));
  // The button tints this Image when pressed or disabled, so tests read the tint from the same
  // object.
  rt.gameObject().addComponent<Image>();
  return rt.gameObject().addComponent<Button>();
}

TEST(UiPointer, TapOnAButtonClicksItOnce) {
  UiFixture fx;
  ClickCounter clicks(makeButton(fx, "Start", {540, 600}));
  fx.tap({560, 620});
  EXPECT_EQ(clicks.count, 1);
  fx.tap({900, 1500});
  EXPECT_EQ(clicks.count, 1);
}

TEST(UiPointer, ClickNeedsPressAndReleaseOnTheSameButton) {
  UiFixture fx;
  ClickCounter a(makeButton(fx, "A", {540, 600}));
  ClickCounter b(makeButton(fx, "B", {540, 900}));

  fx.input().pointerDown(0, {540, 600});
  fx.frame();
  // A spans y from 540 to 660 and B from 840 to 960, so the release lands on B, which saw no
  // press.
  fx.input().pointerUp(0, {540, 900});
  fx.frame();
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(b.count, 0);

  // Leaving the button and coming back before the release still clicks.
  fx.input().pointerDown(0, {540, 600});
  // Press, moves and release all come before one frame() call, so a whole gesture within a frame
  // must still click.
  fx.input().pointerMove(0, {540, 900});
  fx.input().pointerMove(0, {545, 605});
  fx.input().pointerUp(0, {545, 605});
  fx.frame();
  EXPECT_EQ(a.count, 1);

  // A release on empty space does not click.
  fx.input().pointerDown(0, {540, 600});
  fx.input().pointerUp(0, {100, 100});
  fx.frame();
  EXPECT_EQ(a.count, 1);
}

TEST(UiPointer, PressStateTintsTheButtonUntilRelease) {
  UiFixture fx;
  Button& button = makeButton(fx, "Start", {540, 600});
  auto* image = button.getComponent<Image>();
  fx.input().pointerDown(0, {540, 600});
  fx.frame();
  EXPECT_TRUE(button.pressed());
  EXPECT_EQ(image->tint(), button.pressedTint);
  fx.input().pointerUp(0, {540, 600});
  fx.frame();
  EXPECT_FALSE(button.pressed());
  // A default Color is the neutral tint the button goes back to.
  EXPECT_EQ(image->tint(), engine::Color{});
}

TEST(UiPointer, ButtonCoveredByAnotherGraphicGetsNoClick) {
  UiFixture fx;
  ClickCounter clicks(makeButton(fx, "Under", {540, 600}));
  // The offset (0, -360) is pixel (540, 600), so the cover is centred on the button and hides all
  // of it.
  auto& cover = fx.rect("Cover", {600, 600}, {0, -360});  // drawn later, so on top
  auto& image = cover.gameObject().addComponent<Image>();
  fx.tap({540, 600});
  EXPECT_EQ(clicks.count, 0);

  // Without raycastTarget the cover no longer blocks; inactive, it is not there at all.
  image.raycastTarget = false;
  fx.tap({540, 600});
  EXPECT_EQ(clicks.count, 1);
  // Blocking is switched back on first, so the next click proves that being inactive is enough by
  // itself.
  image.raycastTarget = true;
  cover.gameObject().setActive(false);
  fx.tap({540, 600});
  EXPECT_EQ(clicks.count, 2);
}

TEST(UiPointer, CanvasWithHigherSortOrderIsOnTop) {
  UiFixture fx;
  ClickCounter clicks(makeButton(fx, "Under", {540, 600}));
  auto& overlay = fx.object("Overlay");
  overlay.addComponent<engine::Canvas>(engine::Canvas::Settings{.sortOrder = 5});
  // Larger than the 1080 x 1920 screen, so it catches a tap at any point while its canvas is on
  // top.
  auto& full = fx.rect("Blocker", {2000, 3000}, {0, 0}, &overlay);
  full.gameObject().addComponent<Image>();
  // The overlay was created after the first canvas, so it is on top already; put it below.
  overlay.getComponent<engine::Canvas>()->settings.sortOrder = -1;
  fx.tap({540, 600});
  EXPECT_EQ(clicks.count, 1);
  overlay.getComponent<engine::Canvas>()->settings.sortOrder = 5;
  fx.tap({540, 600});
  // The count stays at 1 because the blocker took this tap. A changed sortOrder counts from the
  // next tap, with no need to rebuild the canvas.
  EXPECT_EQ(clicks.count, 1);
}

TEST(UiPointer, LabelOnAButtonPassesTheClickToTheButton) {
  UiFixture fx;
  Button& button = makeButton(fx, "Start", {540, 600});
  ClickCounter clicks(button);
  // The label is as large as the button and drawn after it, so the finger meets the label first
  // and the click has to climb to the parent.
  auto& label = fx.rect("Label", {300, 120}, {0, 0}, &button.gameObject());
  label.gameObject().addComponent<engine::Text>().setText("START");
  fx.tap({540, 600});
  EXPECT_EQ(clicks.count, 1);
}

TEST(UiPointer, NotInteractableButtonSwallowsTheClick) {
  UiFixture fx;
  Button& button = makeButton(fx, "Draw", {540, 600});
  ClickCounter clicks(button);
  button.interactable = false;
  fx.tap({540, 600});
  EXPECT_EQ(clicks.count, 0);
  // The tap must not leave the pressed tint behind; the disabled one wins.
  EXPECT_EQ(button.getComponent<Image>()->tint(), button.disabledTint);
}

TEST(UiPointer, GraphicClickHookFiresForTheNearestObservedGraphic) {
  UiFixture fx;
  auto& cell = fx.rect("SkinBtn", {200, 200});
  auto& frame = cell.gameObject().addComponent<Image>();
  auto& face = fx.rect("SkinImg", {160, 160}, {0, 0}, &cell.gameObject());
  face.gameObject().addComponent<Image>();
  int clicks = 0;
  // Only the outer frame has a subscriber, so a click on the face has to pass up to it.
  frame.pointerClick().asObservable().subscribe([&](const Unit&) { ++clicks; });
  fx.tap({540, 960});  // lands on the face image, a child of the observed frame
  EXPECT_EQ(clicks, 1);
  // The face reaches 80 units from the centre and the frame 100, so 95 touches the frame alone.
  fx.tap({540 + 95, 960});  // the frame's own border
  EXPECT_EQ(clicks, 2);
}

TEST(UiPointer, TwoFingersPressTwoButtons) {
  UiFixture fx;
  ClickCounter a(makeButton(fx, "A", {300, 600}));
  ClickCounter b(makeButton(fx, "B", {800, 600}));
  fx.input().pointerDown(1, {300, 600});
  fx.input().pointerDown(2, {800, 600});
  fx.frame();
  // Finger 2 goes up first, so a release must be matched to its press by id and not by order.
  fx.input().pointerUp(2, {800, 600});
  fx.input().pointerUp(1, {300, 600});
  fx.frame();
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(b.count, 1);
}

TEST(UiPointer, ClicksOnATabletLandWhereTheButtonIsDrawn) {
  UiFixture fx(1536, 2048);
  auto& rt = fx.rect("Back", {300, 150});
  rt.anchorMin = rt.anchorMax = {0.5f, 0};
  rt.setAnchoredPosition({0, 200});
  rt.gameObject().addComponent<Image>();
  ClickCounter clicks(rt.gameObject().addComponent<Button>());
  fx.frame();
  float s = fx.canvas->scaleFactor();
  // The button's centre is 200 units above the bottom edge and its half height is 75. A tap 70
  // units above the centre hits and one 80 below it misses, which holds only if hits use the same
  // scale as the layout.
  fx.tap({768, 200 * s + 70 * s});
  fx.tap({768, 200 * s - 80 * s});
  EXPECT_EQ(clicks.count, 1);
}

}  // namespace
