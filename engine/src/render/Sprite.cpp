/*
 * Pairs a texture with a pixel rectangle and a pivot, and converts that rectangle to texture
 * coordinates on request.
 */
#include "engine/render/Sprite.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot)
    : texture_(texture ? std::move(texture) : std::shared_ptr<Texture2D>(Texture2D::white())),
      rect_(rect),
      pivot_(pivot) {
  // Without a positive size the rectangle becomes the whole texture, measured on the member
  // because the parameter may have been moved from.
  if (rect_.width <= 0 || rect_.height <= 0)
    rect_ = {0, 0, float(texture_->width()), float(texture_->height())};
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot) {
  return std::make_shared<Sprite>(std::move(texture), rect, pivot);
}

Rect Sprite::uvRect() const {
  float w = float(texture_->width()), h = float(texture_->height());
  return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace engine
