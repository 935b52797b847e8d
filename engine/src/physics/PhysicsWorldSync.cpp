#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>

#include "core/WatchedTransforms.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "physics/PhysicsWorld.h"
#include "physics/PhysicsWorldBullet.h"

namespace engine {

namespace {

// Broadphase groups: which kinds of collider can make a pair that matters. A trigger pair needs a rigid
// body on one side; a solid pair needs a simulated body on one side.
enum Group : int {
  kTriggerWithBody = 1,
  kTriggerBare = 2,
  kSolidSimulated = 4,
  kSolidWithBody = 8,
  kSolidBare = 16,
};

int groupOf(bool trigger, bool hasBody, bool simulated) {
  if (trigger) return hasBody ? kTriggerWithBody : kTriggerBare;
  if (simulated) return kSolidSimulated;
  return hasBody ? kSolidWithBody : kSolidBare;
}

int maskOf(int group) {
  switch (group) {
    case kTriggerWithBody:
    case kSolidSimulated:
      return kTriggerWithBody | kTriggerBare | kSolidSimulated | kSolidWithBody | kSolidBare;
    case kTriggerBare:
      return kTriggerWithBody | kSolidSimulated | kSolidWithBody;
    case kSolidWithBody:
      return kTriggerWithBody | kTriggerBare | kSolidSimulated;
    default:
      return kTriggerWithBody | kSolidSimulated;
  }
}

constexpr float kMinMass = 1e-3f;

void setBoxHalfExtents(btBoxShape& box, Vec3 half) {
  btVector3 h = bt(glm::max(half, Vec3(kMinExtent)));
  // Bullet's safe margin: rounded corners no bigger than a tenth of the thinnest side.
  btScalar margin = std::min<btScalar>(CONVEX_DISTANCE_MARGIN, 0.1f * std::min({h.x(), h.y(), h.z()}));
  box.setMargin(margin);
  box.setImplicitShapeDimensions(h - btVector3(margin, margin, margin));
}

bool validMesh(const Mesh& mesh) {
  if (mesh.indices.size() < 3) return false;
  for (std::uint32_t i : mesh.indices)
    if (i >= mesh.positions.size()) return false;
  return true;
}

}  // namespace

void PhysicsWorld::flush() {
  // Every query flushes, and a match start asks thousands with at most one new mob dirty in between:
  // the idle parts are tested here rather than paid a call each.
  if (!retired_.empty()) removeRetired();
  if (!dirty_.empty() || groupJoined_) processDirty();
  // Every built proxy's transform is watched, and all were in step after the last look: unless one
  // of them got a new stamp since, the walk would find nothing. Queries come in bursts (thousands
  // while a match spawns its mobs) with nothing moved in between.
  if (watchedTransformChanges() != syncedChanges_) syncMoved();
}

void PhysicsWorld::processDirty() {
  for (std::size_t i = 0; i < dirty_.size(); ++i) {
    Proxy* p = proxies_[static_cast<std::size_t>(dirty_[i])];
    if (p && p->collider && p->dirty) refreshObject(p->collider->gameObject());
  }
  dirty_.clear();
  if (groupJoined_) removeGroupedPairs();
}

void PhysicsWorld::removeGroupedPairs() {
  groupJoined_ = false;
  // The filter only keeps pairs from forming; a cube recruited into a team already overlaps some of
  // its new teammates, and those pairs would stay as long as the team holds together. One pass for all
  // the colliders that joined since the last flush.
  struct Grouped final : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
      return !mayMeet(proxyOf(pair.m_pProxy0), proxyOf(pair.m_pProxy1));
    }
  } grouped;
  pairCache_->processAllOverlappingPairs(&grouped, dispatcher_.get());
}

void PhysicsWorld::syncMoved() {
  // Transforms and proxies are scattered: first the stamps, asked for a few ahead, then the proxies
  // of the moved ones, likewise. Placing one changes no stamp, so the two passes see what one would.
  constexpr std::size_t kAhead = 8;
  moved_.clear();
  // Each stamp given since the last look went to one watched transform and was counted; one that only
  // this entry watches shows its stamps here alone. Once the moved ones so far show them all, the
  // rest stood still: a player's team moving before the enemies look around is found near the start.
  // A transform watched more than once shows a stamp in each of its entries, and then the walk goes
  // on to the end.
  std::uint64_t owed = watchedTransformChanges() - syncedChanges_;
  bool counted = true;
  for (std::size_t i = 0; i < watch_.size(); ++i) {
    if (i + kAhead < watch_.size()) __builtin_prefetch(&watch_[i + kAhead].transform->changeStamp_);
    Watch& w = watch_[i];
    const Transform& t = *w.transform;
    std::uint64_t stamp = t.changeStamp();
    if (stamp == w.stamp) continue;
    std::uint64_t given = stamp - w.stamp;
    counted = counted && t.watchers_ == 1 && given <= owed;
    owed -= std::min(given, owed);
    w.stamp = stamp;
    moved_.push_back(std::uint32_t(i));
    if (counted && owed == 0) break;
  }
  // Further ahead what a proxy leads to: its transform's matrices, then its broadphase entry.
  constexpr std::size_t kNear = 4;
  broadphase_->holdMoves();
  for (std::size_t k = 0; k < moved_.size(); ++k) {
    if (k + kAhead < moved_.size()) {
      const char* ahead = reinterpret_cast<const char*>(live_[moved_[k + kAhead]]);
      for (std::size_t at = 0; at < Proxy::kHotBytes; at += 64) __builtin_prefetch(ahead + at);
      const Transform& t = *watch_[moved_[k + kAhead]].transform;
      for (const Mat4* m : {&t.local_, &t.world_}) {
        __builtin_prefetch(m);
        __builtin_prefetch(reinterpret_cast<const char*>(m) + 63);
      }
    }
    if (k + kNear < moved_.size())
      if (const btBroadphaseProxy* h = live_[moved_[k + kNear]]->handle) GridBroadphase::prefetchEntry(h);
    Proxy* p = live_[moved_[k]];
    // A body on the object itself stays attached wherever the object goes; any other may change
    // with the hierarchy. One that was disabled or went since the last build has made its
    // colliders dirty, and processDirty has built them again before we got here.
    if (!p->bodyOwn && p->collider->attachedRigidbody() != p->body.get()) markDirty(*p);
    placeMoved(*p);
  }
  broadphase_->settleMoves();
  syncedChanges_ = watchedTransformChanges();
  if (!dirty_.empty()) processDirty();
}

void PhysicsWorld::refreshObject(const GameObject& object) {
  // A collider's body is the first live one on its own object, if any: one look serves them all.
  Rigidbody* own = nullptr;
  for (auto& comp : object.components())
    if (Rigidbody* body = Rigidbody::of(*comp); body && body->isActiveAndEnabled()) {
      own = body;
      break;
    }
  bool driverTaken = false;
  for (auto& comp : object.components())
    if (Collider* c = Collider::of(*comp); c && c->slot_ >= 0)
      refreshProxy(*proxies_[static_cast<std::size_t>(c->slot_)], own ? own : c->attachedRigidbody(),
                   driverTaken);
}

void PhysicsWorld::readSettings(Proxy& p) {
  Collider& c = *p.collider;
  p.boxKept = false;
  switch (p.kind) {
    case Kind::Box: {
      auto& box = static_cast<BoxCollider&>(c);
      p.localCenter = box.center();
      p.localSize = box.size();
      break;
    }
    case Kind::Sphere: {
      auto& sphere = static_cast<SphereCollider&>(c);
      p.localCenter = sphere.center();
      p.localRadius = sphere.radius();
      break;
    }
    case Kind::Mesh: {
      auto& mesh = static_cast<MeshCollider&>(c);
      if (mesh.mesh() != p.mesh || !p.shape) {
        p.mesh = mesh.mesh();
        unbuild(p);
        buildShape(p);
      }
      break;
    }
  }
}

void PhysicsWorld::refreshProxy(Proxy& p, Rigidbody* rb, bool& driverTaken) {
  p.dirty = false;
  readSettings(p);
  bool simulated = rb && rb->isSimulated();
  bool drives =
      simulated && !driverTaken && p.kind != Kind::Mesh && &rb->gameObject() == &p.collider->gameObject();
  driverTaken = driverTaken || drives;
  bool trigger = p.collider->isTrigger();
  int group = groupOf(trigger, rb != nullptr, simulated);
  int collisionGroup = p.collider->collisionGroup();
  // Joining a group only ends pairs, which removeGroupedPairs finds; any other change may let pairs
  // form that the broadphase would not look for again, and a new entry makes it look.
  bool joins = p.collisionGroup == 0 && collisionGroup != 0;
  if (p.object && p.body.get() == rb && p.drives == drives && p.trigger == trigger && p.group == group &&
      (p.collisionGroup == collisionGroup || joins)) {
    if (joins) {
      p.collisionGroup = collisionGroup;
      broadphase_->setPairGroup(p.object->getBroadphaseHandle(), collisionGroup);
      groupJoined_ = true;
    }
    if (drives) {
      // The body keeps its pose; only its size and settings may have changed.
      btTransform pose = p.object->getWorldTransform();
      place(p);
      p.object->setWorldTransform(pose);
      p.object->setInterpolationWorldTransform(pose);
      world_->updateSingleAabb(p.object.get());
      applyBodySettings(p, *rb);
    } else {
      place(p);
    }
    watch_[p.liveIndex].stamp = p.transform->changeStamp();
    return;
  }
  unbuild(p);
  p.body = Ref<Rigidbody>(rb);
  p.bodyKey = rb;
  p.bodyOwn = rb && &rb->gameObject() == &p.collider->gameObject();
  p.simulated = simulated;
  p.drives = drives;
  p.trigger = trigger;
  p.group = group;
  p.collisionGroup = collisionGroup;
  build(p);
}

void PhysicsWorld::buildShape(Proxy& p) {
  p.shapeSized = false;
  p.boxKept = false;
  p.shape.reset();
  p.meshShape.reset();
  p.meshData.reset();
  switch (p.kind) {
    case Kind::Box:
      p.shape = bulletPool_->make<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
      break;
    case Kind::Sphere:
      p.shape = Owned<btCollisionShape>(new btSphereShape(0.5f));
      break;
    case Kind::Mesh:
      if (p.mesh && validMesh(*p.mesh)) {
        const Mesh& m = *p.mesh;
        // Bullet reads the mesh in place; the proxy keeps it alive.
        p.meshData = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(m.indices.size() / 3),
            reinterpret_cast<int*>(const_cast<std::uint32_t*>(m.indices.data())),
            3 * static_cast<int>(sizeof(int)), static_cast<int>(m.positions.size()),
            const_cast<btScalar*>(&m.positions[0].x), static_cast<int>(sizeof(Vec3)));
        p.meshShape = std::make_unique<btBvhTriangleMeshShape>(p.meshData.get(), true);
        p.shape = Owned<btCollisionShape>(
            new btScaledBvhTriangleMeshShape(p.meshShape.get(), btVector3(1.0f, 1.0f, 1.0f)));
      } else {
        if (p.mesh && !p.mesh->indices.empty())
          Log::error("MeshCollider on " + p.collider->gameObject().name() +
                     ": mesh indices out of range; it touches nothing");
        p.shape = Owned<btCollisionShape>(new btEmptyShape());
      }
      break;
  }
}

bool PhysicsWorld::sameColumns(const Proxy& p, const Mat4& m) {
  // The frame is a function of the first three columns alone; compared bit for bit, so even the
  // sign of a zero is the same as in the frame kept.
  auto same = [&](int i) { return sameBits(p.columns[i], Vec3(m[i])); };
  return p.frameKnown && same(0) && same(1) && same(2);
}

void PhysicsWorld::placeMoved(Proxy& p) {
  const Mat4& m = p.transform->localToWorld();
  // A team creeping across the floor: the same frame, size and shape as at the last full place, so
  // the axes, half sizes and the broadphase box's half size are too. The centres come from the same
  // operations as there, so they are the very numbers a full place gives.
  if (!p.boxKept || !posedLazily(p) || !sameColumns(p, m)) {
    place(p, m);
    return;
  }
  p.box.center = shapes::centerOf(m, p.localCenter);
  p.boxAligned = p.frameAligned && shapes::alignedCenter(p.box.center);
  p.poseOwed = true;
  btVector3 center = bt(p.box.center);
  setAabb(p, center - p.aabbHalf, center + p.aabbHalf);
}

btTransform PhysicsWorld::place(Proxy& p) {
  return place(p, p.transform->localToWorld());
}

btTransform PhysicsWorld::place(Proxy& p, const Mat4& m) {
  if (!sameColumns(p, m)) {
    for (int i = 0; i < 3; ++i) p.columns[i] = Vec3(m[i]);
    p.frame = shapes::frameOf(m);
    p.frameKnown = true;
    p.boxKept = false;
  }
  const shapes::Frame& f = p.frame;
  btMatrix3x3 basis = basisOf(f);
  btVector3 origin;
  switch (p.kind) {
    case Kind::Box:
      p.box = shapes::boxOf(m, f, p.localCenter, p.localSize);
      p.frameAligned = shapes::alignedFrame(p.box);
      p.boxAligned = p.frameAligned && shapes::alignedCenter(p.box.center);
      origin = bt(p.box.center);
      if (p.shape && !(p.shapeSized && sameBits(p.shapeHalf, p.box.half))) {
        auto& shape = static_cast<btBoxShape&>(*p.shape);
        setBoxHalfExtents(shape, p.box.half);
        p.shapeHalf = p.box.half;
        p.shapeInner = vec(shape.getHalfExtentsWithoutMargin());
        p.shapeMargin = shape.getMargin();
        p.shapeSized = true;
      }
      break;
    case Kind::Sphere:
      p.ball = shapes::ballOf(m, f, p.localCenter, p.localRadius);
      origin = bt(p.ball.center);
      if (p.shape)
        static_cast<btSphereShape&>(*p.shape).setUnscaledRadius(std::max(p.ball.radius, kMinExtent));
      break;
    case Kind::Mesh:
      origin = bt(Vec3(m[3]));
      if (p.shape) p.shape->setLocalScaling(bt(glm::max(f.scale, Vec3(kMinExtent))));
      break;
  }
  p.scale = f.scale;
  btTransform t(basis, origin);
  if (p.object) {
    if (posedLazily(p)) {
      p.poseOwed = true;
    } else {
      p.object->setWorldTransform(t);
      if (p.drives) p.object->setInterpolationWorldTransform(t);
    }
    updateAabb(p, t);
  }
  return t;
}

btMatrix3x3 PhysicsWorld::basisOf(const shapes::Frame& f) {
  return btMatrix3x3(f.axis[0].x, f.axis[1].x, f.axis[2].x, f.axis[0].y, f.axis[1].y, f.axis[2].y,
                     f.axis[0].z, f.axis[1].z, f.axis[2].z);
}

bool PhysicsWorld::posedLazily(const Proxy& p) {
  // Our own tests and queries read a trigger box's world box; only Bullet's narrowphase against a
  // mesh reads its Bullet pose, and ensurePose hands it over first.
  return p.kind == Kind::Box && p.trigger && !p.drives;
}

void PhysicsWorld::ensurePose(Proxy& p) {
  if (!p.poseOwed) return;
  p.poseOwed = false;
  p.object->setWorldTransform(btTransform(basisOf(p.frame), bt(p.box.center)));
}

void PhysicsWorld::updateAabb(Proxy& p, const btTransform& t) {
  // Bullet's updateSingleAabb, straight into our broadphase. Only a simulated body may take its
  // continuous branch, and an oversized box its error path: those go through Bullet.
  if (p.drives) {
    // The body's pose, not the transform, places it from now on.
    p.boxKept = false;
    world_->updateSingleAabb(p.object.get());
    return;
  }
  btVector3 lo, hi;
  if (p.kind == Kind::Box)
    boxAabb(p, t, lo, hi);
  else
    p.object->getCollisionShape()->getAabb(t, lo, hi);
  setAabb(p, lo, hi);
}

void PhysicsWorld::boxAabb(Proxy& p, const btTransform& t, btVector3& lo, btVector3& hi) {
  // btBoxShape::getAabb (btTransformAabb), from the numbers the shape was last given; its half size
  // depends on the basis alone and is kept for placeMoved.
  btVector3 withMargin = bt(p.shapeInner) + btVector3(p.shapeMargin, p.shapeMargin, p.shapeMargin);
  btMatrix3x3 absBasis = t.getBasis().absolute();
  p.aabbHalf = withMargin.dot3(absBasis[0], absBasis[1], absBasis[2]);
  p.boxKept = true;
  lo = t.getOrigin() - p.aabbHalf;
  hi = t.getOrigin() + p.aabbHalf;
}

bool PhysicsWorld::grownFits(const Proxy& p, btVector3& lo, btVector3& hi) {
  btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  lo -= threshold;
  hi += threshold;
  return p.staticObject || (hi - lo).length2() < btScalar(1e12);
}

void PhysicsWorld::setAabb(Proxy& p, btVector3 lo, btVector3 hi) {
  if (!grownFits(p, lo, hi)) {
    ensurePose(p);
    world_->updateSingleAabb(p.object.get());
    return;
  }
  broadphase_->setAabb(p.handle, lo, hi, dispatcher_.get());
}

void PhysicsWorld::build(Proxy& p) {
  if (!p.shape) buildShape(p);
  btTransform t = place(p);
  watch_[p.liveIndex].stamp = p.transform->changeStamp();
  if (p.drives) {
    Rigidbody& rb = *p.body;
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass(), kMinMass), nullptr, p.shape.get());
    info.m_startWorldTransform = t;
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags(p.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
    // Sleeping pairs are skipped by the dispatcher, which would look like a separation.
    body->forceActivationState(DISABLE_DEACTIVATION);
    body->setUserPointer(&p);
    body->setUserIndex(static_cast<int>(p.id));
    btRigidBody* raw = body.get();
    p.object = Owned<btCollisionObject>(body.release());
    ++p.transform->watchers_;
    ++drivers_;
    world_->addRigidBody(raw, p.group, maskOf(p.group));
    p.handle = raw->getBroadphaseHandle();
    p.staticObject = false;
    p.poseOwed = false;
    broadphase_->setPairGroup(raw->getBroadphaseHandle(), p.collisionGroup);
    world_->updateSingleAabb(raw);
    applyBodySettings(p, rb);
    raw->setLinearVelocity(bt(rb.velocity_) * raw->getLinearFactor());
    rb.driver_ = p.slot;
    return;
  }
  Owned<btCollisionObject> object = bulletPool_->make<btCollisionObject>();
  object->setCollisionShape(p.shape.get());
  object->setWorldTransform(t);
  int flags = p.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object->setCollisionFlags(flags);
  object->forceActivationState(DISABLE_DEACTIVATION);
  object->setUserPointer(&p);
  object->setUserIndex(static_cast<int>(p.id));
  btCollisionObject* raw = object.get();
  p.object = std::move(object);
  ++p.transform->watchers_;
  p.staticObject = !p.body;
  p.poseOwed = false;
  btVector3 lo, hi;
  bool boxed = p.kind == Kind::Box;
  if (boxed) {
    boxAabb(p, t, lo, hi);
    boxed = grownFits(p, lo, hi);
  }
  // A box goes straight in with the box every later update gives it. Bullet's own add takes the bare
  // shape box, and every later update adds the contact threshold: the update keeps them alike.
  if (boxed)
    world_->addWithBox(raw, p.group, maskOf(p.group), lo, hi);
  else
    world_->addCollisionObject(raw, p.group, maskOf(p.group));
  p.handle = raw->getBroadphaseHandle();
  broadphase_->setPairGroup(p.handle, p.collisionGroup);
  if (!boxed) updateAabb(p, t);
}

void PhysicsWorld::saveDriverVelocity(Proxy& p) {
  if (!p.drives) return;
  if (Rigidbody* rb = p.body.get()) {
    rb->velocity_ = vec(btRigidBody::upcast(p.object.get())->getLinearVelocity());
    if (rb->driver_ == p.slot) rb->driver_ = -1;
  }
}

void PhysicsWorld::unbuild(Proxy& p) {
  assert(!inBullet_);
  // Retired objects leave first, so Bullet sees removals in the order they were asked for.
  assert(retired_.empty());
  if (!p.object) return;
  saveDriverVelocity(p);
  // Destroying the broadphase proxy drops its pairs (and their algorithms) in one pass over the pair
  // cache; removeCollisionObject would first make a second, redundant pass.
  if (btBroadphaseProxy* handle = p.object->getBroadphaseHandle()) {
    broadphase_->destroyProxy(handle, dispatcher_.get());
    p.object->setBroadphaseHandle(nullptr);
  }
  world_->removeCollisionObject(p.object.get());
  p.object.reset();
  p.handle = nullptr;
  --p.transform->watchers_;
  if (p.drives) --drivers_;
}

void PhysicsWorld::retire(Proxy& p) {
  assert(!inBullet_);
  if (!p.object) return;
  saveDriverVelocity(p);
  --p.transform->watchers_;
  if (p.drives) --drivers_;
  p.handle = nullptr;
  retired_.push_back(
      {p.mesh, std::move(p.meshData), std::move(p.meshShape), std::move(p.shape), std::move(p.object)});
}

void PhysicsWorld::removeRetired() {
  if (retired_.empty()) return;
  // Each destroyed proxy costs Bullet a pass over every pair; a team of hundreds going at once would
  // make hundreds of passes. One pass finds all their pairs instead.
  bool batch = retired_.size() > 1;
  if (batch) removeRetiredPairs();
  pairCache_->pairsGone = batch;
  for (Retired& r : retired_) {
    if (btBroadphaseProxy* handle = r.object->getBroadphaseHandle()) {
      broadphase_->destroyProxy(handle, dispatcher_.get());
      r.object->setBroadphaseHandle(nullptr);
    }
    world_->removeCollisionObject(r.object.get());
  }
  pairCache_->pairsGone = false;
  retired_.clear();
}

void PhysicsWorld::removeRetiredPairs() {
  // Removes the pairs in the very order that one destroyProxy after another would: each scans the
  // pair array from the front, and every removal moves the last pair into the gap. The pair array
  // (and so the order of dispatch, manifolds and new pairs) stays exactly as it would have been.
  // While this runs a retired object's user index 2 is its place in retired_; live ones keep -1.
  for (std::size_t i = 0; i < retired_.size(); ++i) retired_[i].object->setUserIndex2(int(i));
  std::vector<std::vector<int>> places(retired_.size());  // of each one's pairs, ascending
  auto note = [&](const btBroadphasePair& pair, int place, bool there) {
    for (const btBroadphaseProxy* q : {pair.m_pProxy0, pair.m_pProxy1}) {
      int r = static_cast<const btCollisionObject*>(q->m_clientObject)->getUserIndex2();
      if (r < 0) continue;
      std::vector<int>& own = places[std::size_t(r)];
      auto it = std::lower_bound(own.begin(), own.end(), place);
      if (there)
        own.insert(it, place);
      else
        own.erase(it);
    }
  };
  btBroadphasePairArray& pairs = pairCache_->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) note(pairs[i], i, true);
  for (std::vector<int>& own : places) {
    while (!own.empty()) {
      int place = own.front();
      int last = pairs.size() - 1;
      btBroadphasePair gone = pairs[place];
      note(gone, place, false);
      if (last != place) {
        note(pairs[last], last, false);
        note(pairs[last], place, true);
      }
      pairCache_->removeOverlappingPair(gone.m_pProxy0, gone.m_pProxy1, dispatcher_.get());
    }
  }
  for (Retired& r : retired_) r.object->setUserIndex2(-1);
}

void PhysicsWorld::applyBodySettings(Proxy& p, const Rigidbody& rb) {
  btRigidBody* body = btRigidBody::upcast(p.object.get());
  Constraints c = rb.constraints();
  auto factor = [&](Constraints flag) { return hasAll(c, flag) ? 0.0f : 1.0f; };
  btVector3 linear(factor(Constraints::FreezePositionX), factor(Constraints::FreezePositionY),
                   factor(Constraints::FreezePositionZ));
  btVector3 angular(factor(Constraints::FreezeRotationX), factor(Constraints::FreezeRotationY),
                    factor(Constraints::FreezeRotationZ));
  btScalar mass = std::max(rb.mass(), kMinMass);
  btVector3 inertia(0.0f, 0.0f, 0.0f);
  p.shape->calculateLocalInertia(mass, inertia);
  body->setMassProps(mass, inertia);
  body->setLinearFactor(linear);
  body->setAngularFactor(angular);
  body->updateInertiaTensor();
  body->setGravity(world_->getGravity());
  body->setLinearVelocity(body->getLinearVelocity() * linear);
  body->setAngularVelocity(body->getAngularVelocity() * angular);
}

Vec3 PhysicsWorld::bodyVelocity(const Rigidbody& rb) const {
  if (rb.driver_ < 0) return rb.velocity_;
  const Proxy& p = *proxies_[static_cast<std::size_t>(rb.driver_)];
  const btRigidBody* body = btRigidBody::upcast(p.object.get());
  return body ? vec(body->getLinearVelocity()) : rb.velocity_;
}

void PhysicsWorld::setBodyVelocity(const Rigidbody& rb, Vec3 velocity) {
  if (rb.driver_ < 0) return;
  Proxy& p = *proxies_[static_cast<std::size_t>(rb.driver_)];
  if (btRigidBody* body = btRigidBody::upcast(p.object.get()))
    body->setLinearVelocity(bt(velocity) * body->getLinearFactor());
}

Vec3 PhysicsWorld::gravity() const {
  return vec(world_->getGravity());
}
void PhysicsWorld::setGravity(Vec3 gravity) {
  world_->setGravity(bt(gravity));
}

}  // namespace engine
