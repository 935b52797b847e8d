#pragma once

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
  void layoutTree(GameObject& object, const Rect& parentRect);
  std::vector<Canvas*> rootCanvases();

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
  void driveWidgets(const std::vector<Visit>& visits);

  std::vector<Ref<Canvas>> canvases_;
  std::map<int, Pointer> pointers_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<UIRenderer> renderer_;
  int drawCalls_ = 0;
};

}  // namespace engine
