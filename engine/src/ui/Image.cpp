/*
 * Builds the mesh of a picture or a plain coloured rectangle. populateMesh picks one of two paths:
 * a sliced sprite becomes up to nine plain quads, and anything else becomes one shaped quad with
 * corner radius, border and softness. Without a sprite the texture coordinates span 0 to 1.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Texture2D* Image::texture() const {
  return sprite ? sprite->texture().get() : nullptr;
}

void Image::setNativeSize() {
  if (!sprite) return;
  Rect px = sprite->rect();
  rectTransform().setSize({px.width, px.height});
}

void Image::populateMesh(std::vector<UIVertex>& triangles) {
  Rect r = rectTransform().rect();
  Rect uv = sprite ? sprite->uvRect() : Rect{0, 0, 1, 1};
  if (sprite && type == Type::Sliced) {
    addSliced(triangles, r, uv);
    return;
  }
  if (sprite && preserveAspect && r.width > 0 && r.height > 0) {
    Rect px = sprite->rect();
    float aspect = px.height > 0 ? px.width / px.height : 1.0f;
    // The largest size of the sprite's proportions that fits, centred below. A square sprite in a
    // 200 by 100 rectangle gets w = min(200, 100) = 100 and h = 100, and moves in by 50.
    float w = std::min(r.width, r.height * aspect), h = w / aspect;
    r = {r.x + 0.5f * (r.width - w), r.y + 0.5f * (r.height - h), w, h};
  }
  addQuad(
      triangles, r, {uv.x, uv.y}, {uv.x + uv.width, uv.y + uv.height}, color,
      {.cornerRadius = cornerRadius, .borderWidth = borderWidth, .softness = softness, .mode = kModeImage});
}

void Image::addSliced(std::vector<UIVertex>& triangles, Rect r, Rect uv) {
  Rect px = sprite->rect();
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
  // Borders wider than the rectangle shrink together so the two sides still meet.
  Vec2 lo(sliceBorder.x, sliceBorder.y), hi(sliceBorder.z, sliceBorder.w);
  Vec2 units = (lo + hi) / ppu;
  // Two 30-unit borders in a 40-wide rectangle need 60, so fit.x is 40 / 60 and each side takes
  // 20. Only positions shrink; the texture cuts below stay at the full border.
  Vec2 fit(units.x > r.width && units.x > 0 ? r.width / units.x : 1.0f,
           units.y > r.height && units.y > 0 ? r.height / units.y : 1.0f);
  const float xs[4] = {r.x, r.x + lo.x / ppu * fit.x, r.x + r.width - hi.x / ppu * fit.x, r.x + r.width};
  const float ys[4] = {r.y, r.y + lo.y / ppu * fit.y, r.y + r.height - hi.y / ppu * fit.y, r.y + r.height};
  const float us[4] = {uv.x, uv.x + lo.x / px.width * uv.width, uv.x + uv.width - hi.x / px.width * uv.width,
                       uv.x + uv.width};
  const float vs[4] = {uv.y, uv.y + lo.y / px.height * uv.height,
                       uv.y + uv.height - hi.y / px.height * uv.height, uv.y + uv.height};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      // Borders that are zero, or that fill the rectangle, leave cells with no area.
      if (cell.width <= 0 || cell.height <= 0) continue;
      addPlainQuad(triangles, cell, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color, kModeImage);
    }
}

}  // namespace engine
