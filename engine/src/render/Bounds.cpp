#include "engine/render/Bounds.h"

namespace engine {

Bounds Bounds::transformed(const Mat4& m) const {
  Vec3 c = Vec3(m * Vec4(center, 1.0f));
  // Each world axis gets the absolute sum of the box's axes projected on it.
  // Spelled out: glm's vector operator[] is a switch on the index.
  Vec3 e{0.0f};
  e += glm::abs(Vec3(m[0])) * extents.x;
  e += glm::abs(Vec3(m[1])) * extents.y;
  e += glm::abs(Vec3(m[2])) * extents.z;
  return {c, e};
}

}  // namespace engine
