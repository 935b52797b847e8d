#pragma once

#include <memory>

namespace engine {
class Sprite;
}

namespace game {

/// The gold coin of the balance boxes and of the coins that fly into them, drawn by code.
class CoinSprite {
 public:
  static constexpr int kSize = 128;
  static std::shared_ptr<engine::Sprite> build();
};

}  // namespace game
