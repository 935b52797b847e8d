/*
 * Samples a signed distance at each pixel's centre, turns it into coverage for fill, rim and halo,
 * and wraps the blended bitmap in a sprite.
 */
#include "game/scene/RimmedSprite.h"

#include <algorithm>
#include <utility>

#include "engine/render/Bitmap.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace game {

std::shared_ptr<engine::Sprite> RimmedSprite::paint(int size,
                                                    const std::function<float(engine::Vec2)>& distance,
                                                    Look look) {
  engine::Bitmap bmp(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = distance({x + 0.5f, y + 0.5f});
      float shape = std::clamp(0.5f - d, 0.0f, 1.0f);
      // Adding the rim shifts the edge inward: with a rim of 5, fill is half at d = -5 and gone
      // from d = -4.5.
      float fill = std::clamp(0.5f - (d + look.rim), 0.0f, 1.0f);
      // The last factor keeps alpha within 1 as long as haloAlpha is.
      float halo = look.haloAlpha * std::clamp(1.0f - d / look.halo, 0.0f, 1.0f) * (1.0f - shape);
      float alpha = shape + halo;
      // Rim and fill over the black halo, as one straight-alpha colour.
      float shade = alpha > 0 ? (look.rimShade + (1.0f - look.rimShade) * fill) * shape / alpha : 0.0f;
      bmp.setPixel(x, y, engine::Color{shade, shade, shade, alpha});
    }
  return engine::Sprite::create(engine::Texture2D::create(std::move(bmp)));
}

float RimmedSprite::roundedBox(engine::Vec2 p, engine::Vec2 centre, engine::Vec2 half, float r) {
  engine::Vec2 q = glm::abs(p - centre) - half + engine::Vec2(r);
  // Outside, the first term gives the distance; inside the inner box it is zero and the second
  // gives the negative depth.
  return glm::length(glm::max(q, engine::Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

}  // namespace game
