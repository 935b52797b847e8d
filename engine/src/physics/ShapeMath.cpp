#include "physics/ShapeMath.h"

#include <algorithm>
#include <cmath>

namespace engine::shapes {

namespace {

Vec3 anyPerpendicular(Vec3 a) {
  Vec3 other = std::abs(a.x) < 0.9f ? Vec3(1.0f, 0.0f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f);
  return glm::normalize(glm::cross(a, other));
}

float projectedRadius(const Obb& box, Vec3 axis) {
  return box.half.x * std::abs(glm::dot(box.axis[0], axis)) +
         box.half.y * std::abs(glm::dot(box.axis[1], axis)) +
         box.half.z * std::abs(glm::dot(box.axis[2], axis));
}

// Cross products of unit directions closer to parallel than this (about 0.2 degrees) are rounding
// noise: testing them separates boxes that overlap. Skipping them can only miss a separation narrower
// than 0.003 of the boxes' size, which the face axes nearly catch anyway.
constexpr float kParallelLength2 = 1e-5f;

// True when the moving box's swept interval and the target's interval on axis are apart by more than
// -eps (that is, overlap by less than eps). The axis need not be unit length.
bool separatedOn(Vec3 axis, const Obb& box, Vec3 motion, Vec3 offset, float targetRadius, float eps) {
  float length2 = glm::dot(axis, axis);
  if (length2 < kParallelLength2) return false;  // axes are crosses of unit vectors
  float margin = eps * std::sqrt(length2);
  float r = projectedRadius(box, axis);
  float s = glm::dot(motion, axis);
  float t = glm::dot(offset, axis);
  float lo = -r + std::min(0.0f, s), hi = r + std::max(0.0f, s);
  return t - targetRadius >= hi - margin || t + targetRadius <= lo + margin;
}

}  // namespace

Frame frameOf(const Mat4& m) {
  Frame f;
  Vec3 c0(m[0]), c1(m[1]), c2(m[2]);
  f.scale = {glm::length(c0), glm::length(c1), glm::length(c2)};
  f.axis[0] = f.scale.x > 1e-12f ? c0 / f.scale.x : Vec3(1.0f, 0.0f, 0.0f);
  Vec3 y = c1 - glm::dot(c1, f.axis[0]) * f.axis[0];
  float ly = glm::length(y);
  f.axis[1] = ly > 1e-12f ? y / ly : anyPerpendicular(f.axis[0]);
  f.axis[2] = glm::cross(f.axis[0], f.axis[1]);
  return f;
}

Obb boxFromRotation(Vec3 center, Vec3 halfExtents, Quat rotation) {
  Obb b;
  b.center = center;
  b.half = glm::abs(halfExtents);
  // Unturned, as nearly every query is (a match start places its mobs with two thousand of them):
  // the identity turns the world's axes into the very axes b starts with.
  if (sameBits(rotation, kIdentityRotation)) return b;
  Quat q = glm::normalize(rotation);
  b.axis[0] = q * Vec3(1.0f, 0.0f, 0.0f);
  b.axis[1] = q * Vec3(0.0f, 1.0f, 0.0f);
  b.axis[2] = q * Vec3(0.0f, 0.0f, 1.0f);
  return b;
}

Obb boxOf(const Mat4& m, const Frame& f, Vec3 center, Vec3 size) {
  Obb b;
  b.center = centerOf(m, center);
  for (int i = 0; i < 3; ++i) b.axis[i] = f.axis[i];
  b.half = glm::abs(size) * 0.5f * f.scale;
  return b;
}

Ball ballOf(const Mat4& m, const Frame& f, Vec3 center, float radius) {
  return {centerOf(m, center), std::abs(radius) * std::max({f.scale.x, f.scale.y, f.scale.z})};
}

Aabb aabbOf(const Obb& box) {
  // Along the world's axes and finite, each projected radius is its own half size plus zeros.
  if (alignedFrame(box)) return {box.center - box.half, box.center + box.half};
  Vec3 e{projectedRadius(box, {1.0f, 0.0f, 0.0f}), projectedRadius(box, {0.0f, 1.0f, 0.0f}),
         projectedRadius(box, {0.0f, 0.0f, 1.0f})};
  return {box.center - e, box.center + e};
}

Aabb aabbOf(const Ball& ball) {
  return {ball.center - Vec3(ball.radius), ball.center + Vec3(ball.radius)};
}

Aabb merge(const Aabb& a, const Aabb& b) {
  return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

bool aabbsOverlap(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool alignedFrame(const Obb& box) {
  const Vec3* a = box.axis;
  bool unturned = a[0].x == 1.0f && a[0].y == 0.0f && a[0].z == 0.0f && a[1].x == 0.0f && a[1].y == 1.0f &&
                  a[1].z == 0.0f && a[2].x == 0.0f && a[2].y == 0.0f && a[2].z == 1.0f;
  return unturned && box.half.x < kAlignedFar && box.half.y < kAlignedFar && box.half.z < kAlignedFar;
}

bool worldAligned(const Obb& box) {
  return alignedFrame(box) && alignedCenter(box.center);
}

bool overlaps(const Obb& a, const Obb& b, float eps) {
  if (worldAligned(a) && worldAligned(b)) return alignedOverlaps(a, b, eps);
  // Separating axes in a's frame (Gottschalk's form): R[i][j] = a.axis[i] . b.axis[j].
  // Row i is only worked out once the axes before it failed to separate: most pairs the broadphase
  // hands us are neighbours that merely touch, and a's first face axis already parts them.
  float R[3][3], absR[3][3];
  Vec3 d = b.center - a.center;
  float t[3];
  // Plain arrays: glm's operator[] is a switch on the index, which these loops would pay every time.
  const float ha[3] = {a.half.x, a.half.y, a.half.z};
  const float hb[3] = {b.half.x, b.half.y, b.half.z};
  for (int i = 0; i < 3; ++i) {
    t[i] = glm::dot(d, a.axis[i]);
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(a.axis[i], b.axis[j]);
      absR[i][j] = std::abs(R[i][j]);
    }
    float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::abs(t[i]) >= ha[i] + rb - eps) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::abs(tj) >= ra + hb[j] - eps) return false;
  }
  constexpr int kNext[3] = {1, 2, 0}, kAfterNext[3] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) {
    int i1 = kNext[i], i2 = kAfterNext[i];
    for (int j = 0; j < 3; ++j) {
      float length2 = 1.0f - R[i][j] * R[i][j];
      if (length2 < kParallelLength2) continue;
      int j1 = kNext[j], j2 = kAfterNext[j];
      float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      float tl = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::abs(tl) >= ra + rb - eps * std::sqrt(length2)) return false;
    }
  }
  return true;
}

float distanceSquared(const Obb& box, Vec3 point) {
  Vec3 d = point - box.center;
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    float p = glm::dot(d, box.axis[i]);
    float excess = std::abs(p) - box.half[i];
    if (excess > 0.0f) sum += excess * excess;
  }
  return sum;
}

bool overlaps(const Obb& box, const Ball& ball, float eps) {
  float reach = ball.radius - eps;
  if (reach <= 0.0f) return false;
  return distanceSquared(box, ball.center) < reach * reach;
}

bool overlaps(const Ball& a, const Ball& b, float eps) {
  float reach = a.radius + b.radius - eps;
  if (reach <= 0.0f) return false;
  Vec3 d = b.center - a.center;
  return glm::dot(d, d) < reach * reach;
}

bool sweepOverlaps(const Obb& box, Vec3 motion, const Obb& target, float eps) {
  // The swept box is a convex polytope with the box's faces and the faces its edges draw along the
  // motion; its edges are the box's edges and the motion itself.
  Vec3 offset = target.center - box.center;
  auto apart = [&](Vec3 axis) {
    return separatedOn(axis, box, motion, offset, projectedRadius(target, axis), eps);
  };
  for (int i = 0; i < 3; ++i)
    if (apart(box.axis[i]) || apart(target.axis[i])) return false;
  Vec3 direction = normalizedOrZero(motion);
  for (int i = 0; i < 3; ++i) {
    if (apart(glm::cross(direction, box.axis[i])) || apart(glm::cross(direction, target.axis[i])))
      return false;
    for (int j = 0; j < 3; ++j)
      if (apart(glm::cross(box.axis[i], target.axis[j]))) return false;
  }
  return true;
}

bool sweepOverlaps(const Obb& box, Vec3 motion, const Ball& target, float eps) {
  float reach = target.radius - eps;
  if (reach <= 0.0f) return false;
  // Distance from the ball's centre to the box at time s is convex in s: golden-section search.
  auto at = [&](float s) { return distanceSquared(box, target.center - s * motion); };
  constexpr float kInvPhi = 0.6180339887f;
  float lo = 0.0f, hi = 1.0f;
  float a = hi - kInvPhi * (hi - lo), b = lo + kInvPhi * (hi - lo);
  float fa = at(a), fb = at(b);
  for (int i = 0; i < 48; ++i) {
    if (fa < fb) {
      hi = b;
      b = a;
      fb = fa;
      a = hi - kInvPhi * (hi - lo);
      fa = at(a);
    } else {
      lo = a;
      a = b;
      fa = fb;
      b = lo + kInvPhi * (hi - lo);
      fb = at(b);
    }
  }
  float best = std::min({at(0.0f), at(1.0f), fa, fb});
  return best < reach * reach;
}

}  // namespace engine::shapes
