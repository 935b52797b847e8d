#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class CircleOutline;

/// Keeps a scoreboard row readable whatever colour its name is given: a dark name (blue, green) gets a
/// light rim instead of the dark one, and the player's row (its white name) is framed and drawn larger
/// so the eye finds it first.
class ScoreRowLook : public engine::Component {
 public:
  static constexpr float kPlayerScale = 1.04f;

  engine::Ref<engine::Text> label;
  engine::Ref<CircleOutline> rim;
  engine::Ref<engine::GameObject> frame;

  void lateUpdate() override;
};

}  // namespace game
