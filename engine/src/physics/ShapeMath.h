#pragma once

#include <cmath>

#include "engine/core/Math.h"

// Exact overlap tests on the two shapes that make up nearly every collider. Bullet's narrowphase
// builds contact manifolds we never use for triggers and queries; these answer yes or no directly.
namespace engine::shapes {

struct Aabb {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
};

/// Oriented box: centre, orthonormal right-handed axes, half extents along them.
struct Obb {
  Vec3 center{0.0f};
  Vec3 axis[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  Vec3 half{0.0f};
};

struct Ball {
  Vec3 center{0.0f};
  float radius = 0.0f;
};

/// Rotation and scale of a world matrix: the columns' directions made orthonormal and right-handed
/// (shear from non-uniform scale under rotation is dropped), and their lengths.
struct Frame {
  Vec3 axis[3];
  Vec3 scale;
};
Frame frameOf(const Mat4& m);

Obb boxFromRotation(Vec3 center, Vec3 halfExtents, Quat rotation);
/// A collider's box (local centre and size) under a world matrix whose frame is f.
Obb boxOf(const Mat4& m, const Frame& f, Vec3 center, Vec3 size);
/// Where a collider's local centre lies under the world matrix m: boxOf's and ballOf's centre.
inline Vec3 centerOf(const Mat4& m, Vec3 center) {
  return Vec3(m * Vec4(center, 1.0f));
}
/// A collider's sphere; the radius scales with the largest axis.
Ball ballOf(const Mat4& m, const Frame& f, Vec3 center, float radius);

Aabb aabbOf(const Obb& box);
Aabb aabbOf(const Ball& ball);
Aabb merge(const Aabb& a, const Aabb& b);
bool aabbsOverlap(const Aabb& a, const Aabb& b);

/// Axes exactly the world's (zeros of either sign), and every number far from overflow: unturned cubes.
bool worldAligned(const Obb& box);
/// worldAligned in two halves: what the box's frame and size decide, and what its centre does.
bool alignedFrame(const Obb& box);
/// Far from overflow, so that no difference or sum of two boxes' numbers can leave the finite range
/// (NaN fails the comparisons too).
inline constexpr float kAlignedFar = 1e18f;
inline bool alignedCenter(Vec3 center) {
  return std::abs(center.x) < kAlignedFar && std::abs(center.y) < kAlignedFar &&
         std::abs(center.z) < kAlignedFar;
}

// Each test is true only for an overlap deeper than eps: shapes that merely touch do not overlap.
bool overlaps(const Obb& a, const Obb& b, float eps);
/// overlaps(a, b, eps) for two worldAligned boxes, which it comes down to for them. Inline: the
/// pair walk asks it of nearly every pair.
inline bool alignedOverlaps(const Obb& a, const Obb& b, float eps) {
  // With R exactly the identity, every term of the general test that it multiplies by a zero is
  // zero, t[i] is d[i], and its last twelve axes repeat the first three: these are its very sums.
  Vec3 d = b.center - a.center;
  return std::abs(d.x) < a.half.x + b.half.x - eps && std::abs(d.y) < a.half.y + b.half.y - eps &&
         std::abs(d.z) < a.half.z + b.half.z - eps;
}

bool overlaps(const Obb& box, const Ball& ball, float eps);
/// overlaps(box, ball, eps) for a worldAligned box and a ball whose centre passes alignedCenter, which
/// it comes down to for them. Inline: an enemy's look around asks it of hundreds of cubes.
inline bool alignedOverlaps(const Obb& box, const Ball& ball, float eps) {
  float reach = ball.radius - eps;
  if (reach <= 0.0f) return false;
  // Against the world's axes each projection of the offset is the offset itself, and the squared
  // distance is summed as distanceSquared sums it.
  Vec3 d = ball.center - box.center;
  float excess[3] = {std::abs(d.x) - box.half.x, std::abs(d.y) - box.half.y, std::abs(d.z) - box.half.z};
  float sum = 0.0f;
  for (float e : excess)
    if (e > 0.0f) sum += e * e;
  return sum < reach * reach;
}
bool overlaps(const Ball& a, const Ball& b, float eps);

// The volume a box covers while it moves by motion, its start pose included.
bool sweepOverlaps(const Obb& box, Vec3 motion, const Obb& target, float eps);
bool sweepOverlaps(const Obb& box, Vec3 motion, const Ball& target, float eps);

float distanceSquared(const Obb& box, Vec3 point);

}  // namespace engine::shapes
