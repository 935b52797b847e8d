#pragma once

#include <functional>
#include <memory>

#include "engine/core/Math.h"

namespace engine {
class Sprite;
}

namespace game {

/// A white shape with a dark rim and a soft dark halo, painted from its signed distance in pixels
/// (negative inside): white so an image colour tints it, dark-rimmed so it reads on the pale floor.
class RimmedSprite {
 public:
  struct Look {
    float rim;        // width of the dark rim inside the edge, pixels
    float halo;       // reach of the halo outside the edge, pixels
    float haloAlpha;  // the halo's opacity at the edge
    float rimShade;   // the rim's grey (0 black)
  };

  static std::shared_ptr<engine::Sprite> paint(int size, const std::function<float(engine::Vec2)>& distance,
                                               Look look);
  /// Distance from p to a box of that centre and half size with corners rounded by r (negative inside).
  static float roundedBox(engine::Vec2 p, engine::Vec2 centre, engine::Vec2 half, float r);
};

}  // namespace game
