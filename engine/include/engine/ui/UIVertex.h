#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

/// One vertex of a UI graphic's triangle list. Positions are in canvas units relative to the graphic's
/// pivot. The drawing reads uv1, uv2 and tangent as the rounded-rectangle shape (see Graphic), so an effect
/// that copies vertices and moves or recolours them keeps the shape intact.
struct UIVertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 0.0f, -1.0f};
  Vec4 tangent{0.0f};
  std::array<std::uint8_t, 4> color{255, 255, 255, 255};
  Vec2 uv0{0.0f}, uv1{0.0f}, uv2{0.0f}, uv3{0.0f};
};

}  // namespace engine
