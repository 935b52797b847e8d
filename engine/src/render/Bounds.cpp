#include "engine/render/Bounds.h"

namespace engine {

Bounds Bounds::transformed(const Mat4& m) const {
  Vec3 c = Vec3(m * Vec4(center, 1.0f));
  // Each world axis gets the absolute sum of the box's axes projected on it.
  Vec3 e{0.0f};
  for (int i = 0; i < 3; ++i) e += glm::abs(Vec3(m[i])) * extents[i];
  return {c, e};
}

}  // namespace engine
