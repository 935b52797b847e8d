#pragma once

#include <memory>
#include <vector>

namespace engine {
class Sprite;
}

namespace game {

/// The face skins, drawn by code: cartoon faces on a transparent background, readable at 32 pixels.
class FaceSkins {
 public:
  static constexpr int kSize = 128;
  /// One sprite per skin; the index is the skin ID.
  static std::vector<std::shared_ptr<engine::Sprite>> build();
  static int count();
};

}  // namespace game
