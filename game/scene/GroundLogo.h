#pragma once

#include <memory>

namespace engine {
class Texture2D;
}

namespace game {

/// The arena's centre mark: the game's name in block letters made of little squares (a swarm of
/// cubes), on a translucent orange plate with a brighter rim. Drawn for the top face of a cube turned
/// 45 degrees about y, so the plate lies as a diamond and the letters read straight from the cameras,
/// which look along +z.
class GroundLogo {
 public:
  static constexpr int kSize = 512;
  static std::shared_ptr<engine::Texture2D> build();
};

}  // namespace game
