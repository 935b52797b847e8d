#pragma once

#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Screen.h"

namespace engine {
class Camera;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace game {

/// Screen-edge arrows pointing at the enemy masters that are out of view: target i, cursor i and enemy
/// team 10 + i belong together. Idle until the first setTarget, then it follows every frame for good.
/// Each shown arrow is moved the least it takes to keep it and its size tag clear of the HUD and of the
/// arrows before it; where it points stays as the border spot it started from says.
class TargetCursorCtrl : public engine::Component {
 public:
  // Set by the scene.
  engine::Ref<engine::Camera> targetCamera;
  /// At least as many as any target list handed over; drawn pointing up, anchored at their canvas's
  /// centre. Those beyond the current targets are left as they are.
  std::vector<engine::Ref<engine::Image>> cursor;
  /// HUD rectangles that the arrows and their tags keep clear of, each while it is shown.
  std::vector<engine::Ref<engine::RectTransform>> keepOut;
  /// Tag i sits beside arrow i, on the side towards the screen centre: enemy team i's size on a plate
  /// that says at a glance whether that team outgrows the player's (flee) or not (chase).
  std::vector<engine::Ref<engine::Image>> sizeTag;
  std::vector<engine::Ref<engine::Text>> sizeText;
  /// Canvas units between an arrow's footprint and whatever it keeps clear of.
  float gap = 8.0f;

  /// The tag's plates: a bigger team, a smaller one, one of the player's size.
  static constexpr engine::Color kFlee{0.85f, 0.11f, 0.2f, 1};
  static constexpr engine::Color kChase{0.05f, 0.6f, 0.42f, 1};
  static constexpr engine::Color kEven{0.38f, 0.4f, 0.46f, 1};

  void start() override;

  /// Takes its own copy of the list (callers keep theirs) and starts following it.
  void setTarget(std::vector<engine::Ref<engine::Transform>> target);
  void initTarget();
  const std::vector<engine::Ref<engine::Transform>>& targets() const { return target; }

  /// Degrees from +x towards +y of the direction from `from` to `to`, in [-180, 180].
  static float GetAim(engine::Vec2 from, engine::Vec2 to);
  /// Turns this object so that its up points at the pointer; the argument is ignored.
  void Rotate(engine::Vec2 mousePos);

 private:
  /// Where the arrow's own rule puts a shown arrow, before the layout moves it clear of the rest.
  struct Aim {
    bool shown = false;
    engine::Vec2 at{};
    float degrees = 0.0f;
  };

  void updateCursors();
  Aim follow(engine::Image& arrow, const engine::Transform& master);
  void keepOutRects(std::vector<engine::Rect>& out) const;
  void layOut(std::size_t i, const Aim& aim, std::vector<engine::Rect>& taken);
  void showTag(std::size_t i, bool shown);
  void label(std::size_t i);

  std::vector<engine::Ref<engine::Transform>> target;
  // The part of the view counted as on screen, in viewport units.
  engine::Rect rect{0, 0, 1, 1};
  // Where cursor centres may lie, in canvas units around the canvas centre.
  engine::Rect canvasRect{};
  bool isActive = false;
  // What each tag shows now, so its text is only rebuilt when a size changes.
  std::vector<std::pair<int, int>> tagShows_;
  // This frame's keep-outs and arrows placed so far; kept so a frame allocates nothing.
  std::vector<engine::Rect> taken_;
};

}  // namespace game
