/*
 * Builds six normalized planes from the sums and differences of a view-projection matrix's rows,
 * then tests boxes against them.
 */
#include "render/Frustum.h"

namespace engine {

Frustum::Frustum(const Mat4& m) {
  // glm stores columns, so a row is gathered across all four.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (std::size_t i = 0; i < planes_.size(); ++i) {
    planes_[i] /= glm::length(Vec3(planes_[i]));
    normals_[i] = Vec3(planes_[i]);
    absNormals_[i] = glm::abs(normals_[i]);
  }
}

bool Frustum::intersects(const Bounds& box) const {
  for (std::size_t i = 0; i < planes_.size(); ++i) {
    // How far the box extends along the normal: extents (1, 2, 3) and normal (0.6, 0, 0.8) give 3.
    float reach = glm::dot(box.extents, absNormals_[i]);
    if (glm::dot(normals_[i], box.center) + planes_[i].w + reach < 0.0f) return false;
  }
  return true;
}

}  // namespace engine
