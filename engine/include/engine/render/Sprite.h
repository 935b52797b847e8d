#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/platform/Screen.h"
#include "engine/render/Texture2D.h"

namespace engine {

/// A rectangle of a texture, in texture pixels (origin at the bottom-left), with a pivot in [0, 1].
class Sprite {
 public:
  /// The whole texture when rect is empty.
  explicit Sprite(std::shared_ptr<Texture2D> texture, Rect rect = {}, Vec2 pivot = {0.5f, 0.5f});
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture2D> texture, Rect rect = {},
                                        Vec2 pivot = {0.5f, 0.5f});

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Vec2 pivot() const { return pivot_; }
  /// The rect in texture coordinates [0, 1].
  Rect uvRect() const;

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vec2 pivot_;
};

}  // namespace engine
