#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/PhysicsWorldBullet.h"

namespace engine {

namespace {
// Longer casts than this are as good as endless and keep the maths finite.
constexpr float kMaxCastDistance = 1e5f;
btTransform poseOf(const shapes::Obb& box) {
  const Vec3* a = box.axis;
  return btTransform(btMatrix3x3(a[0].x, a[1].x, a[2].x, a[0].y, a[1].y, a[2].y, a[0].z, a[1].z, a[2].z),
                     bt(box.center));
}

// Merges the ascending runs of items, which begin at runs (the first at 0), two by two until one is
// left; merged and next are scratch.
template <class T, class Less>
void mergeRuns(std::vector<T>& items, std::vector<std::size_t>& runs, std::vector<T>& merged,
               std::vector<std::size_t>& next, Less less) {
  if (runs.size() < 2) return;
  runs.push_back(items.size());
  merged.resize(items.size());
  while (runs.size() > 2) {
    next.clear();
    auto at = [&](std::size_t r) { return items.begin() + std::ptrdiff_t(runs[r]); };
    std::size_t r = 0;
    for (; r + 2 < runs.size(); r += 2) {
      std::merge(at(r), at(r + 1), at(r + 1), at(r + 2), merged.begin() + std::ptrdiff_t(runs[r]), less);
      next.push_back(runs[r]);
    }
    if (r + 1 < runs.size()) {
      std::copy(at(r), at(r + 1), merged.begin() + std::ptrdiff_t(runs[r]));
      next.push_back(runs[r]);
    }
    next.push_back(items.size());
    items.swap(merged);
    runs.swap(next);
  }
}
}  // namespace

void PhysicsWorld::gather(const shapes::Aabb& area) {
  broadphase_->ownersInBox(bt(area.min), bt(area.max), gathered_);
}

bool PhysicsWorld::inMask(const Proxy& p, LayerMask mask) const {
  return (Layers::bit(p.layer) & mask) != 0;
}

void PhysicsWorld::sortHits() {
  // Sorted by keys read once each, as the hits were found: comparing through the proxies would read
  // each of them a dozen times.
  auto byId = [](const Hit& a, const Hit& b) { return a.id < b.id; };
  // The grid holds its boxes in the order they came, but for those moved into a leaver's place: the
  // hits come as a few ascending runs, which a pass or two of merging puts in order.
  constexpr std::size_t kFewRuns = 16;
  runs_.assign(1, 0);
  for (std::size_t i = 1; i < hits_.size() && runs_.size() <= kFewRuns; ++i)
    if (byId(hits_[i], hits_[i - 1])) runs_.push_back(i);
  if (runs_.size() > kFewRuns)
    std::sort(hits_.begin(), hits_.end(), byId);
  else
    mergeRuns(hits_, runs_, mergedHits_, nextRuns_, byId);
}

std::vector<Collider*> PhysicsWorld::sortedColliders() {
  sortHits();
  std::vector<Collider*> out(hits_.size());
  for (std::size_t i = 0; i < hits_.size(); ++i) out[i] = hits_[i].proxy->collider;
  return out;
}

// Wraps the probe in a temporary object that never joins the world. A mesh that failed validMesh
// has no meshShape and meets nothing. No ensurePose is needed, as only trigger boxes are posed
// lazily.
bool PhysicsWorld::meshOverlaps(Proxy& p, const btConvexShape& probe, const btTransform& at) {
  if (!p.meshShape || !p.object) return false;
  btCollisionObject query;
  query.setCollisionShape(const_cast<btConvexShape*>(&probe));
  query.setWorldTransform(at);
  struct Deepest final : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      // Bullet's distance is negative when shapes penetrate, so a hit has to be deeper than
      // kOverlapEpsilon.
      if (cp.getDistance() < -kOverlapEpsilon) hit = true;
      return 0;
    }
  } result;
  world_->contactPairTest(&query, p.object.get(), result);
  return result.hit;
}

// Tells only whether the probe hits the mesh on its way from one pose to the other, not where; the
// callback therefore leaves m_closestHitFraction alone.
bool PhysicsWorld::meshSwept(Proxy& p, const btConvexShape& probe, const btTransform& from,
                             const btTransform& to) {
  if (!p.meshShape || !p.object) return false;
  struct Any final : btCollisionWorld::ConvexResultCallback {
    bool hit = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
      hit = true;
      return r.m_hitFraction;
    }
  } result;
  btCollisionWorld::objectQuerySingle(&probe, from, to, p.object.get(), p.object->getCollisionShape(),
                                      p.object->getWorldTransform(), result, 0.0f);
  return result.hit;
}

// The probe is made when the first mesh turns up and reused for later ones, so one optional must
// serve one query box only.
bool PhysicsWorld::boxMeets(Proxy& p, const shapes::Obb& query, std::optional<btBoxShape>& probe) {
  if (p.kind == Kind::Box) return shapes::overlaps(query, p.box, kOverlapEpsilon);
  if (p.kind == Kind::Sphere) return shapes::overlaps(query, p.ball, kOverlapEpsilon);
  // The floor keeps a flat box usable for Bullet: half sizes (1, 0, 1) become (1, 0.0001, 1). The
  // box and sphere tests above use the sizes as given.
  if (!probe) probe.emplace(bt(glm::max(query.half, Vec3(kMinExtent))));
  return meshOverlaps(p, *probe, poseOf(query));
}

std::vector<Collider*> PhysicsWorld::overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                                                LayerMask mask) {
  flush();
  shapes::Obb query = shapes::boxFromRotation(center, halfExtents, rotation);
  std::optional<btBoxShape> probe;
  hits_.clear();
  gather(shapes::aabbOf(query));
  for (void* owner : gathered_) {
    Proxy& p = gathered(owner);
    if (inMask(p, mask) && boxMeets(p, query, probe)) hits_.push_back({p.id, &p});
  }
  return sortedColliders();
}

bool PhysicsWorld::checkBox(Vec3 center, Vec3 halfExtents, Quat rotation, LayerMask mask) {
  // Unturned, as a match start's two thousand placements are: the box is its own broadphase box,
  // and against an unturned box the general test comes down to the aligned one. The identity itself
  // leaves the world's axes in place, so worldAligned needs only the numbers' size (any other
  // rotation takes the general way, which comes to the same answers).
  Vec3 half = glm::abs(halfExtents);
  if (sameBits(rotation, kIdentityRotation) && shapes::alignedCenter(center) &&
      half.x < shapes::kAlignedFar && half.y < shapes::kAlignedFar && half.z < shapes::kAlignedFar) {
    struct Unturned {
      PhysicsWorld& world;
      shapes::Obb query;  // boxFromRotation's for the identity
      LayerMask mask;
    } ask{*this, {.center = center, .half = half}, mask};
    Vec3 min = center - half, max = center + half;
    flush();
    auto accept = [](void* owner, void* context) {
      auto& a = *static_cast<Unturned*>(context);
      Proxy& p = *static_cast<Proxy*>(owner);
      if (!a.world.inMask(p, a.mask)) return false;
      if (p.kind == Kind::Box && p.boxAligned)
        return shapes::alignedOverlaps(a.query, p.box, kOverlapEpsilon);
      std::optional<btBoxShape> probe;
      return a.world.boxMeets(p, a.query, probe);
    };
    return broadphase_->anyInBox(bt(min), bt(max), accept, &ask);
  }
  struct Turned {
    PhysicsWorld& world;
    shapes::Obb query;
    LayerMask mask;
    std::optional<btBoxShape> probe;
  } ask{*this, shapes::boxFromRotation(center, halfExtents, rotation), mask, std::nullopt};
  shapes::Aabb area = shapes::aabbOf(ask.query);
  flush();
  auto accept = [](void* owner, void* context) {
    auto& a = *static_cast<Turned*>(context);
    Proxy& p = *static_cast<Proxy*>(owner);
    return a.world.inMask(p, a.mask) && a.world.boxMeets(p, a.query, a.probe);
  };
  return broadphase_->anyInBox(bt(area.min), bt(area.max), accept, &ask);
}

void PhysicsWorld::sphereHits(Vec3 center, float radius, LayerMask mask) {
  flush();
  shapes::Ball query{center, std::abs(radius)};
  std::optional<btSphereShape> probe;
  bool centerAligned = shapes::alignedCenter(center);
  hits_.clear();
  gather(shapes::aabbOf(query));
  for (void* owner : gathered_) {
    Proxy& p = gathered(owner);
    // A box or a ball is met on what the proxy holds, and only then its layer read; a mesh asks
    // Bullet, which costs more than the layer.
    bool hit = false;
    if (p.kind == Kind::Box)
      hit = (p.boxAligned && centerAligned ? shapes::alignedOverlaps(p.box, query, kOverlapEpsilon)
                                           : shapes::overlaps(p.box, query, kOverlapEpsilon)) &&
            inMask(p, mask);
    else if (p.kind == Kind::Sphere)
      hit = shapes::overlaps(query, p.ball, kOverlapEpsilon) && inMask(p, mask);
    else if (inMask(p, mask)) {
      if (!probe) probe.emplace(std::max(query.radius, kMinExtent));
      hit = meshOverlaps(p, *probe, btTransform(btQuaternion::getIdentity(), bt(center)));
    }
    if (hit) hits_.push_back({p.id, &p});
  }
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask mask) {
  sphereHits(center, radius, mask);
  return sortedColliders();
}

std::vector<Physics::Tagged> PhysicsWorld::overlapSphereTagged(Vec3 center, float radius, LayerMask mask) {
  sphereHits(center, radius, mask);
  sortHits();
  std::vector<Physics::Tagged> out(hits_.size());
  for (std::size_t i = 0; i < hits_.size(); ++i) out[i] = {hits_[i].proxy->collider, hits_[i].proxy->tag};
  return out;
}

std::vector<Collider*> PhysicsWorld::boxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, float maxDistance,
                                             LayerMask mask) {
  flush();
  shapes::Obb start = shapes::boxFromRotation(center, halfExtents, kIdentityRotation);
  Vec3 motion = normalizedOrZero(direction) * std::clamp(maxDistance, 0.0f, kMaxCastDistance);
  shapes::Obb end = start;
  end.center += motion;
  btBoxShape probe(bt(glm::max(start.half, Vec3(kMinExtent))));
  hits_.clear();
  gather(shapes::merge(shapes::aabbOf(start), shapes::aabbOf(end)));
  for (void* owner : gathered_) {
    Proxy& p = gathered(owner);
    if (!inMask(p, mask)) continue;
    bool hit = p.kind == Kind::Box ? shapes::sweepOverlaps(start, motion, p.box, kOverlapEpsilon)
               : p.kind == Kind::Sphere
                   ? shapes::sweepOverlaps(start, motion, p.ball, kOverlapEpsilon)
                   : meshOverlaps(p, probe, poseOf(start)) ||
                         (motion != Vec3(0.0f) && meshSwept(p, probe, poseOf(start), poseOf(end)));
    if (hit) hits_.push_back({p.id, &p});
  }
  return sortedColliders();
}

}  // namespace engine
