#pragma once

#include <memory>

namespace engine {
class Sprite;
}

namespace game {

/// A white pointing hand with a dark rim, drawn by code: the finger of the drag hint.
class HandSprite {
 public:
  static constexpr int kSize = 128;
  static std::shared_ptr<engine::Sprite> build();
};

}  // namespace game
