#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Sprite;
class Texture2D;
}  // namespace engine

namespace game {

/// The progress store: coins and face skins, kept in the key-value store.
class SkinManager : public engine::Component {
 public:
  SkinManager() : Component(Callbacks::StartOnly) {}

  static inline engine::Ref<SkinManager> Instance;
  static constexpr int kGachaCost = 550;

  std::vector<std::shared_ptr<engine::Sprite>> skinList;
  engine::Ref<engine::GameObject> SkinActor;
  int crntSkinID = 0;
  int coinNum = 0;

  void awake() override;
  std::shared_ptr<engine::Texture2D> getSkinTexture(int skinID) const;
  std::shared_ptr<engine::Texture2D> getRandomSkinTexture();
  void addCoin(int amount);
  int getGachaCost() const { return kGachaCost; }
  /// The title's skin badge shows when a draw is affordable.
  void checkGachaBadge();
  void showSkinPnl();
};

}  // namespace game
