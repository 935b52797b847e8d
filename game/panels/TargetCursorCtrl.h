#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Screen.h"

namespace engine {
class Camera;
class Image;
class Transform;
}  // namespace engine

namespace game {

/// Screen-edge arrows pointing at the enemy masters that are out of view: target i, cursor i and enemy
/// team 10 + i belong together. Idle until the first setTarget, then it follows every frame for good.
class TargetCursorCtrl : public engine::Component {
 public:
  // Set by the scene.
  engine::Ref<engine::Camera> targetCamera;
  /// At least as many as any target list handed over; drawn pointing up, anchored at their canvas's
  /// centre. Those beyond the current targets are left as they are.
  std::vector<engine::Ref<engine::Image>> cursor;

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
  void updateCursors();
  void follow(engine::Image& arrow, const engine::Transform& master);

  std::vector<engine::Ref<engine::Transform>> target;
  // The part of the view counted as on screen, in viewport units.
  engine::Rect rect{0, 0, 1, 1};
  // Where cursor centres may lie, in canvas units around the canvas centre.
  engine::Rect canvasRect{};
  bool isActive = false;
};

}  // namespace game
