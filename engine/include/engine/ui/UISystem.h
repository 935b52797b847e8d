#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/platform/Screen.h"

namespace engine {

class Button;
class Canvas;
class FontLibrary;
class GameObject;
class Graphic;
class Joystick;
class RectTransform;
class ScrollRect;
class UIRenderer;

/// Lays out, hit-tests and draws every enabled canvas. In the input phase it re-anchors the rectangles,
/// turns this frame's pointer events into presses, clicks, drags and joystick moves (handlers run there),
/// and reads the keys for the joysticks; in the overlay phase it draws, when the screen has a GPU.
/// Headless, everything but the drawing runs the same.
class UISystem : public System {
 public:
  explicit UISystem(Engine& engine);
  ~UISystem() override;

  void input() override;
  void renderOverlay() override;
  void shutdown() override;

  /// Re-anchors every rectangle on every canvas now, parents first.
  void layout();
  /// The object whose raycast target (a raycast graphic, a joystick's or a scroll view's rectangle) is
  /// topmost under a pixel, or none. Valid for the current call only.
  GameObject* raycast(Vec2 pixel);
  /// The enabled graphics in the order they are drawn.
  std::vector<Graphic*> drawOrder();
  /// Draw calls of the last overlay.
  int drawCalls() const { return drawCalls_; }

  /// Glyphs for labels; opened on first use.
  FontLibrary& fonts();

 private:
  friend class Canvas;
  void addCanvas(Canvas& canvas);
  void removeCanvas(Canvas& canvas);

  struct Visit {
    GameObject* object;
    std::optional<Rect> clip;
  };
  std::vector<Visit> walk();
  std::vector<Canvas*> rootCanvases();

  /// What the input phase goes through under one root canvas, in hierarchy order: every object below
  /// it (active or not, so that switching panels on and off costs no new plan) with its rectangle, and
  /// the widgets driven each frame. Made again once an object joins or leaves the canvas's tree or a UI
  /// component is made or removed anywhere; until then the same walk would find the same things.
  struct Plan {
    struct Entry {
      Ref<GameObject> object;
      Ref<RectTransform> rect;
      int parent;  // the entry whose rectangle this one is laid out in; -1: the canvas
      int end;     // past this entry's subtree
    };
    Ref<Canvas> canvas;
    std::uint64_t stamp = 0;
    std::uint64_t epoch = 0;
    std::vector<Entry> entries;
    std::vector<Ref<Joystick>> joysticks;
    std::vector<Ref<ScrollRect>> scrolls;
    std::vector<Ref<Button>> buttons;
  };
  Plan& planFor(Canvas& canvas);
  void buildPlan(Plan& plan, GameObject& root);
  void layOutPlan(const Plan& plan, const Rect& canvasRect);

  struct Pointer {
    Ref<GameObject> receiver;  // where a release would click
    Ref<Button> button;
    Ref<Joystick> joystick;
    Ref<ScrollRect> scroll;
    Vec2 down{0.0f};
    Vec2 last{0.0f};
  };
  void pointerDown(int id, Vec2 pixel);
  void pointerMove(int id, Vec2 pixel);
  void pointerUp(int id, Vec2 pixel);
  void releaseButton(Pointer& p);
  void driveWidgets();

  std::vector<Ref<Canvas>> canvases_;
  std::vector<Plan> plans_;
  std::vector<Rect> planRects_;
  std::map<int, Pointer> pointers_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<UIRenderer> renderer_;
  int drawCalls_ = 0;
};

}  // namespace engine
