#include "render/Frustum.h"

namespace engine {

Frustum::Frustum(const Mat4& m) {
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (Vec4& p : planes_) p /= glm::length(Vec3(p));
}

bool Frustum::intersects(const Bounds& box) const {
  for (const Vec4& p : planes_) {
    Vec3 n(p);
    float reach = glm::dot(box.extents, glm::abs(n));
    if (glm::dot(n, box.center) + p.w + reach < 0.0f) return false;
  }
  return true;
}

}  // namespace engine
