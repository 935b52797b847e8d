#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"
#include "support/RectNear.h"

using engine::Button;
using engine::Canvas;
using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Joystick;
using engine::Key;
using engine::Rect;
using engine::RectTransform;
using engine::Screen;
using engine::Text;
using engine::Unit;
using engine::Vec2;
using testing_support::expectRectNear;
using testing_support::UiFixture;

namespace {

// The UI keeps what it found out about the hierarchy (a rectangle's parent rectangle and canvas, the
// rectangles and widgets under a canvas) from one query or frame to the next. Each case below reads
// everything once, so those answers are kept, then changes the scene and checks the answers a fresh
// look at the hierarchy gives.

/// Panel A (400 x 200, centred) and panel B (600 x 100, 500 above the centre) on a phone canvas of
/// scale 1, and the probe stretched in A with a 10 margin: 380 x 180 at (350, 870).
struct TwoPanels : UiFixture {
  TwoPanels() {
    a = &rect("A", {400, 200});
    b = &rect("B", {600, 100}, {0, 500});
    probe = &rect("Probe", {-20, -20}, {0, 0}, &a->gameObject());
    probe->anchorMin = {0, 0};
    probe->anchorMax = {1, 1};
    frame();
  }
  RectTransform* a = nullptr;
  RectTransform* b = nullptr;
  RectTransform* probe = nullptr;
};

struct RectCase {
  const char* name;
  std::function<void(TwoPanels&)> change;
  Rect expected;  // the probe's screen rectangle after the change and a frame
};

TEST(UiStructureChange, RectanglesFollowChangesOfTheirParentsAndCanvases) {
  const RectCase cases[] = {
      {"MovedToAnotherPanel",
       [](TwoPanels& fx) { fx.probe->transform().setParent(&fx.b->transform(), false); },
       {250, 1420, 580, 80}},
      {"ParentLosesItsRectangle",
       // Its children are then laid out in an empty rectangle: only their size delta is left.
       [](TwoPanels& fx) { fx.engine.destroyImmediate(*fx.a); },
       {530, 950, 20, 20}},
      {"ScreenResized",
       [](TwoPanels& fx) { fx.engine.system<Screen>().setSize(2160, 3840); },
       {700, 1740, 760, 360}},
      {"ReferenceResolutionHalved",
       [](TwoPanels& fx) {
         fx.canvas->settings.referenceResolution = {540, 960};
       },
       {160, 780, 760, 360}},
      {"PanelResizedWhileHiddenThenShown",
       [](TwoPanels& fx) {
         fx.a->gameObject().setActive(false);
         fx.frame();
         fx.a->sizeDelta = {200, 100};
         fx.a->gameObject().setActive(true);
       },
       {450, 920, 180, 80}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    TwoPanels fx;
    expectRectNear(fx.probe->screenRect(), {350, 870, 380, 180}, 0.01f);
    c.change(fx);
    fx.frame();
    expectRectNear(fx.probe->screenRect(), c.expected, 0.01f);
  }
}

TEST(UiStructureChange, ARectangleAddedToAPlainParentIsTheChildsNewFrame) {
  UiFixture fx;
  GameObject& plain = fx.object("Plain", &fx.canvasObject->transform());
  auto& probe = fx.rect("Probe", {-20, -20}, {0, 0}, &plain);
  probe.anchorMin = {0, 0};
  probe.anchorMax = {1, 1};
  fx.frame();
  // An empty parent rectangle leaves the negative size delta: 20 x 20 around the centre.
  expectRectNear(probe.screenRect(), {530, 950, 20, 20}, 0.01f);
  plain.addComponent<RectTransform>().sizeDelta = {400, 200};
  fx.frame();
  expectRectNear(probe.screenRect(), {350, 870, 380, 180}, 0.01f);
  EXPECT_EQ(probe.canvas(), fx.canvas);
}

TEST(UiStructureChange, ACanvasAddedAboveARootCanvasTakesOverItsTree) {
  UiFixture fx;
  GameObject& holder = fx.object("Holder");
  fx.canvasObject->transform().setParent(&holder.transform(), false);
  auto& probe = fx.rect("Probe", {380, 180});
  fx.frame();
  expectRectNear(probe.screenRect(), {350, 870, 380, 180}, 0.01f);
  ASSERT_EQ(probe.canvas(), fx.canvas);

  Canvas& outer = holder.addComponent<Canvas>();
  fx.frame();
  EXPECT_EQ(probe.canvas(), &outer);
  EXPECT_FALSE(fx.canvas->isRootCanvas());
  // The old canvas keeps the place it had as a root, (540, 960), now counted from the new root's centre.
  expectRectNear(probe.screenRect(), {890, 1830, 380, 180}, 0.01f);
  expectRectNear(fx.canvasObject->getComponent<RectTransform>()->rect(), {-540, -960, 1080, 1920}, 0.01f);
}

struct MoveCase {
  const char* name;
  std::function<void(engine::Transform&)> move;  // of the object the canvas hangs under
};

TEST(UiStructureChange, ScreenQueriesHoldWhenEverythingAboveTheCanvasMoves) {
  // The canvas and its rectangles move together, so the pixels asked about stay where they were,
  // asked right after the move, before any frame puts the canvas back.
  const MoveCase cases[] = {
      {"MovedOnce",
       [](engine::Transform& t) {
         t.setLocalPosition({100, 0, 0});
       }},
      {"MovedTwice",
       [](engine::Transform& t) {
         t.setLocalPosition({100, 0, 0});
         t.setLocalPosition({300, 50, 0});
       }},
      {"Turned",
       [](engine::Transform& t) {
         t.setLocalRotation(engine::eulerDegrees({0, 0, 90}));
       }},
      {"Scaled",
       [](engine::Transform& t) {
         t.setLocalScale({2, 2, 2});
       }},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    UiFixture fx;
    GameObject& holder = fx.object("Holder");
    fx.canvasObject->transform().setParent(&holder.transform(), false);
    auto& probe = fx.rect("Probe", {380, 180}, {100, 200});
    fx.frame();
    expectRectNear(probe.screenRect(), {450, 1070, 380, 180}, 0.01f);
    c.move(holder.transform());
    expectRectNear(probe.screenRect(), {450, 1070, 380, 180}, 0.01f);
    Vec2 local = probe.screenToLocal({650, 1170});
    EXPECT_NEAR(local.x, 10, 1e-3f);
    EXPECT_NEAR(local.y, 10, 1e-3f);
  }
}

TEST(UiStructureChange, APanelMovedToAnotherCanvasOrOffAllIsMeasuredThereAtOnce) {
  TwoPanels fx;
  GameObject& other = fx.object("Other");
  other.addComponent<Canvas>().settings.referenceResolution = {540, 960};
  fx.frame();
  expectRectNear(fx.probe->screenRect(), {350, 870, 380, 180}, 0.01f);
  EXPECT_TRUE(fx.probe->containsScreenPoint({360, 880}));
  fx.a->transform().setParent(&other.transform(), false);
  // No frame in between: the probe's own parent did not change, the canvas above it did.
  EXPECT_EQ(fx.probe->canvas(), other.getComponent<Canvas>());
  expectRectNear(fx.probe->screenRect(), {160, 780, 760, 360}, 0.01f);
  EXPECT_FALSE(fx.probe->containsScreenPoint({1000, 1000}));
  EXPECT_TRUE(fx.probe->containsScreenPoint({170, 790}));
  // Off every canvas, a rectangle is nowhere on the screen.
  fx.a->transform().setParent(&fx.object("Plain").transform(), false);
  expectRectNear(fx.probe->screenRect(), {0, 0, 0, 0}, 0.0f);
  EXPECT_FALSE(fx.probe->containsScreenPoint({170, 790}));
}

struct PointCase {
  const char* name;
  std::function<void(TwoPanels&)> change;
  Vec2 expected;  // the pixel (590, 1010) in the probe's local units, asked right after the change
};

TEST(UiStructureChange, APixelInARectanglesUnitsFollowsEveryMoveAndScale) {
  const PointCase cases[] = {
      {"Untouched", [](TwoPanels&) {}, {50, 50}},
      {"ProbeMovedByAScript",
       [](TwoPanels& fx) {
         fx.probe->transform().setLocalPosition({50, -20, 0});
       },
       {0, 70}},
      {"PanelMoved",
       [](TwoPanels& fx) {
         fx.a->setAnchoredPosition({-100, 0});
       },
       {150, 50}},
      {"PanelMovedTwice",
       [](TwoPanels& fx) {
         fx.a->setAnchoredPosition({-100, 0});
         fx.a->setAnchoredPosition({0, 300});
       },
       {50, -250}},
      {"PanelTurnedAQuarter",
       [](TwoPanels& fx) {
         fx.a->transform().setLocalRotation(engine::eulerDegrees({0, 0, 90}));
       },
       {50, -50}},
      {"ScreenDoubledAndReferenceKept",
       // Scale 2 around the new screen centre, (1080, 1920).
       [](TwoPanels& fx) { fx.engine.system<Screen>().setSize(2160, 3840); },
       {-245, -455}},
      {"ReferenceHalved",
       [](TwoPanels& fx) {
         fx.canvas->settings.referenceResolution = {540, 960};
       },
       {25, 25}},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    TwoPanels fx;
    Vec2 before = fx.probe->screenToLocal({590, 1010});
    EXPECT_NEAR(before.x, 50, 1e-3f);
    EXPECT_NEAR(before.y, 50, 1e-3f);
    c.change(fx);
    Vec2 got = fx.probe->screenToLocal({590, 1010});
    EXPECT_NEAR(got.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(got.y, c.expected.y, 1e-3f);
  }
}

/// A keyboard stick in the lower half of the phone canvas; D held makes it read 1 across while the
/// UI drives it, 0 when it does not.
struct StickScene : UiFixture {
  StickScene() {
    panel = &rect("Panel", {1080, 960}, {0, -480});
    stick = &rect("Stick", {1080, 960}, {0, 0}, &panel->gameObject()).gameObject().addComponent<Joystick>();
    other = &object("OtherCanvas").addComponent<Canvas>();
    plain = &object("Plain");
    frame();
  }
  RectTransform* panel = nullptr;
  Joystick* stick = nullptr;
  Canvas* other = nullptr;
  GameObject* plain = nullptr;
};

struct StickCase {
  const char* name;
  std::function<void(StickScene&)> change;
  float expected;
};

TEST(UiStructureChange, TheKeysDriveEveryStickShownOnARootCanvasAndNoOther) {
  const StickCase cases[] = {
      {"Untouched", [](StickScene&) {}, 1.0f},
      {"MovedOffAnyCanvas", [](StickScene& fx) { fx.stick->transform().setParent(&fx.plain->transform()); },
       0.0f},
      {"MovedUnderAnotherCanvas",
       [](StickScene& fx) { fx.stick->transform().setParent(&fx.other->transform()); }, 1.0f},
      {"OnAPlainRootThatBecomesACanvas",
       [](StickScene& fx) {
         fx.stick->transform().setParent(&fx.plain->transform());
         fx.frame();
         fx.plain->addComponent<Canvas>();
       },
       1.0f},
      {"ItsCanvasSwitchedOff", [](StickScene& fx) { fx.canvas->setEnabled(false); }, 0.0f},
      {"SwitchedOffAndOnAgain",
       [](StickScene& fx) {
         fx.stick->setEnabled(false);
         fx.frame();
         fx.stick->setEnabled(true);
       },
       1.0f},
      {"PanelHiddenAndShownAgain",
       [](StickScene& fx) {
         fx.panel->gameObject().setActive(false);
         fx.frame();
         fx.panel->gameObject().setActive(true);
       },
       1.0f},
      {"ANewStickBesideIt",
       [](StickScene& fx) {
         fx.engine.destroyImmediate(*fx.stick);
         fx.stick = &fx.rect("Late", {1080, 960}, {0, -480}).gameObject().addComponent<Joystick>();
       },
       1.0f},
      {"AnotherCanvasRemoved", [](StickScene& fx) { fx.engine.destroyImmediate(fx.other->gameObject()); },
       1.0f},
  };
  for (const StickCase& c : cases) {
    SCOPED_TRACE(c.name);
    StickScene fx;
    c.change(fx);
    fx.frame();
    fx.input().keyDown(Key::D);
    fx.frame();
    EXPECT_FLOAT_EQ(fx.stick->horizontal(), c.expected);
  }
}

TEST(UiStructureChange, AButtonTintsWhileShownEvenWhenSwitchedOff) {
  UiFixture fx;
  auto& panel = fx.rect("Panel", {600, 600});
  auto& face = fx.rect("Face", {300, 120}, {0, 0}, &panel.gameObject()).gameObject().addComponent<Image>();
  Button& button = face.gameObject().addComponent<Button>();
  button.setEnabled(false);
  button.interactable = false;
  fx.frame();
  EXPECT_EQ(face.tint(), (Color{0.78f, 0.78f, 0.78f, 0.5f}));
  panel.gameObject().setActive(false);
  button.interactable = true;
  fx.frame();
  EXPECT_EQ(face.tint(), (Color{0.78f, 0.78f, 0.78f, 0.5f}));
  panel.gameObject().setActive(true);
  fx.frame();
  EXPECT_EQ(face.tint(), (Color{1, 1, 1, 1}));
}

TEST(UiStructureChange, AButtonAddedToAShownGraphicTintsItFromTheNextFrame) {
  UiFixture fx;
  auto& face = fx.rect("Face", {300, 120}).gameObject().addComponent<Image>();
  fx.frame();
  Button& button = face.gameObject().addComponent<Button>();
  button.interactable = false;
  fx.frame();
  EXPECT_EQ(face.tint(), (Color{0.78f, 0.78f, 0.78f, 0.5f}));
  fx.engine.destroyImmediate(button);
  face.setTint(Color{0.5f, 0.5f, 0.5f, 1.0f});
  fx.frame();
  EXPECT_EQ(face.tint(), (Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST(UiStructureChange, TwoButtonsOnOneGraphicShowTheStateOfTheLaterOneInTheHierarchy) {
  UiFixture fx;
  auto& face = fx.rect("Face", {300, 120}).gameObject().addComponent<Image>();
  GameObject& first = fx.rect("First", {10, 10}).gameObject();
  GameObject& second = fx.rect("Second", {10, 10}).gameObject();
  // Made in the other order, so the hierarchy's order and the components' differ.
  Button& later = second.addComponent<Button>();
  Button& earlier = first.addComponent<Button>();
  earlier.targetGraphic = &face;
  later.targetGraphic = &face;
  earlier.interactable = false;
  fx.frame();
  EXPECT_EQ(face.tint(), (Color{1, 1, 1, 1}));
  later.interactable = false;
  earlier.interactable = true;
  fx.frame();
  EXPECT_EQ(face.tint(), (Color{0.78f, 0.78f, 0.78f, 0.5f}));
}

TEST(UiStructureChange, AButtonMovedToAnotherPanelClicksWhereItNowIs) {
  UiFixture fx;
  auto& left = fx.rect("Left", {400, 400}, {-300, 0});
  auto& right = fx.rect("Right", {400, 400}, {300, 0});
  auto& face = fx.rect("Button", {300, 120}, {0, 0}, &left.gameObject());
  face.gameObject().addComponent<Image>();
  int clicks = 0;
  face.gameObject().addComponent<Button>().onClick().subscribe([&](const Unit&) { ++clicks; });
  fx.tap({240, 960});
  EXPECT_EQ(clicks, 1);
  face.transform().setParent(&right.transform(), false);
  fx.frame();
  fx.tap({240, 960});
  EXPECT_EQ(clicks, 1);
  fx.tap({840, 960});
  EXPECT_EQ(clicks, 2);
}

TEST(UiStructureChange, MeasuringALabelGivesWhatDrawingItGives) {
  // One label measured before it was ever drawn, the same label in another scene drawn first.
  UiFixture measuredFirst;
  UiFixture drawnFirst;
  auto label = [](UiFixture& fx) -> Text& {
    Text& t = fx.rect("Coins", {400, 100}).gameObject().addComponent<Text>();
    t.setText("+1234 <size=60>coins</size>");
    return t;
  };
  Text& a = label(measuredFirst);
  Text& b = label(drawnFirst);
  Vec2 measured = a.preferredSize();
  auto drawn = b.buildMesh();
  EXPECT_EQ(measured, b.preferredSize());
  auto mesh = a.buildMesh();
  ASSERT_EQ(mesh.size(), drawn.size());
  for (std::size_t i = 0; i < mesh.size(); ++i) {
    EXPECT_EQ(mesh[i].position, drawn[i].position) << i;
    EXPECT_EQ(mesh[i].uv0, drawn[i].uv0) << i;
  }
  EXPECT_EQ(a.preferredSize(), measured);
}

}  // namespace
