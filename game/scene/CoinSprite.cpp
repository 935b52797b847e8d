#include "game/scene/CoinSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace game {

namespace {
using engine::Color;

Color mix(Color a, Color b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

/// 1 inside radius r of the centre, 0 outside, over one pixel.
float disc(float d, float r) {
  return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}
}  // namespace

std::shared_ptr<engine::Sprite> CoinSprite::build() {
  const Color rim{0.72f, 0.42f, 0.02f, 1};
  const Color gold{1.0f, 0.78f, 0.16f, 1};
  const Color light{1.0f, 0.93f, 0.55f, 1};
  const Color mark{0.86f, 0.55f, 0.05f, 1};
  constexpr float c = kSize * 0.5f;
  constexpr float kOuter = 60, kFace = 52, kGroove = 42, kGrooveWidth = 3;
  engine::Bitmap bmp(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float px = x + 0.5f - c, py = y + 0.5f - c;
      float d = std::sqrt(px * px + py * py);
      float alpha = disc(d, kOuter);
      if (alpha <= 0.0f) continue;
      // Lit from the upper left, so the face reads as a raised disc at any size.
      float light01 = std::clamp(0.5f + (py - px) / (2.0f * kFace), 0.0f, 1.0f);
      Color col = mix(rim, mix(gold, light, light01 * light01), disc(d, kFace));
      // A groove inside the face, and a bar in the middle: a coin, not a plain dot.
      col = mix(col, mark, std::clamp(kGrooveWidth - std::abs(d - kGroove) + 0.5f, 0.0f, 1.0f));
      float bar =
          std::min(std::clamp(7.5f - std::abs(px), 0.0f, 1.0f), std::clamp(24.5f - std::abs(py), 0.0f, 1.0f));
      col = mix(col, mark, bar);
      col.a = alpha;
      bmp.setPixel(x, y, col);
    }
  return engine::Sprite::create(engine::Texture2D::create(std::move(bmp)));
}

}  // namespace game
