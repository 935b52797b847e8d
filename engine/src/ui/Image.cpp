#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void Image::populateMesh(std::vector<UIVertex>& triangles) {
  Rect r = rectTransform().rect();
  addQuad(
      triangles, r, {0.0f, 0.0f}, {1.0f, 1.0f}, color,
      {.cornerRadius = cornerRadius, .borderWidth = borderWidth, .softness = softness, .mode = kModeImage});
}

}  // namespace engine
