#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Material;
class Text;
}  // namespace engine

namespace game {

/// Early-prototype singleton; the cubes read its global end-of-game switch.
class GameManager : public engine::Component {
 public:
  GameManager() : Component(Callbacks::StartOnly) {}

  static inline engine::Ref<GameManager> instance;

  std::shared_ptr<engine::Material> PTeamMaterial, E0TeamMaterial, E1TeamMaterial;
  engine::Ref<engine::GameObject> PMasterObj, E0MasterObj;
  engine::Ref<engine::Text> PNumText, E0NumText;
  int PNum = 0;
  int E0Num = 0;
  /// While true every cube ignores every trigger contact. Nothing in the game sets it.
  bool GameEndFlag = false;

  void awake() override;
  /// DebugPanel commands: freeze and unfreeze the clock.
  void Speed0();
  void Speed1();
  /// Reloads the game scene.
  void Reset();
  void SetPNum() {}
  void SetE0Num() {}

 private:
  int GetChildrenNum(const engine::GameObject& obj) const;
};

}  // namespace game
