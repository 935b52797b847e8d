#pragma once

#include "engine/core/Object.h"
#include "game/scene/ScenePalette.h"

namespace engine {
class Engine;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class SkinPnlCtrl;

/// The skin shop: the skin panel (balance, a strip with a tile per skin, the draw button, back) and the
/// model it shows, the player's master and three members on a display stand in front of the camera,
/// wearing the player's shared materials so a new face shows on them at once. Both start hidden.
class SkinShop {
 public:
  engine::Ref<SkinPnlCtrl> panel;
  engine::Ref<engine::GameObject> skinActor;

  static SkinShop build(engine::Engine& engine, engine::Transform& safeArea, engine::Transform& camera,
                        const ScenePalette& palette, int skinCount);

  /// The strip: skin i sits in column i mod 17 of row i / 17, so an index wraps onto the column that
  /// the panel's scroll formula expects.
  static constexpr int kColumns = 17;
  static constexpr float kViewport = 900.0f;
  static constexpr float kPitch = 160.0f;
};

}  // namespace game
