#include "physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"

static_assert(sizeof(btScalar) == sizeof(float),
              "Bullet must be built in single precision (pkg-config flags)");

namespace engine {

namespace {

btVector3 bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 vec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Quat quat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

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

constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-3f;
// Longer casts than this are as good as endless and keep the maths finite.
constexpr float kMaxCastDistance = 1e5f;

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

class PhysicsWorld::Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, PhysicsWorld& owner)
      : btCollisionDispatcher(config), world(owner) {
    setNearCallback(&PhysicsWorld::nearCallback);
  }
  PhysicsWorld& world;
};

class PhysicsWorld::DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  // Followers get their boxes in syncMoved, and only when their transform changed; here only the
  // simulated bodies move.
  void updateAabbs() override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) updateSingleAabb(m_nonStaticRigidBodies[i]);
  }
};

// Bullet's pair cache, whose scan for a destroyed proxy's pairs can be turned off while removeRetired
// has already taken those pairs out.
class PhysicsWorld::PairCache final : public btHashedOverlappingPairCache {
 public:
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    if (!pairsGone) btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
  }
  bool pairsGone = false;
};

class PhysicsWorld::PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    return mayMeet(proxyOf(a), proxyOf(b));
  }
};

PhysicsWorld::PhysicsWorld() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 16384;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 16384;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
  pairCache_ = std::make_unique<PairCache>();
  broadphase_ = std::make_unique<GridBroadphase>(*pairCache_);
  filter_ = std::make_unique<PairFilter>();
  pairCache_->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ =
      std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setForceUpdateAllAabbs(false);
  world_->setGravity(btVector3(0.0f, -9.81f, 0.0f));
}

PhysicsWorld::~PhysicsWorld() {
  removeRetired();
  for (Proxy* p : live_) unbuild(*p);
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  pairCache_.reset();
  filter_.reset();
  dispatcher_.reset();
  config_.reset();
}

PhysicsWorld::Proxy& PhysicsWorld::proxyOf(const btBroadphaseProxy* proxy) {
  auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return *static_cast<Proxy*>(object->getUserPointer());
}

bool PhysicsWorld::mayMeet(const Proxy& a, const Proxy& b) {
  // Colliders of one body never meet each other, nor those of one collision group.
  if (a.bodyKey != nullptr && a.bodyKey == b.bodyKey) return false;
  return a.collisionGroup == 0 || a.collisionGroup != b.collisionGroup;
}

PhysicsWorld::Pair PhysicsWorld::makePair(const Proxy& a, const Proxy& b) {
  const Proxy& lo = a.id < b.id ? a : b;
  const Proxy& hi = a.id < b.id ? b : a;
  return {(std::uint64_t(lo.id) << 32) | hi.id, lo.slot, hi.slot};
}

std::size_t PhysicsWorld::broadphasePairCount() {
  removeRetired();
  return static_cast<std::size_t>(pairCache_->getNumOverlappingPairs());
}

// ---------------------------------------------------------------------------------------------------
// Membership

void PhysicsWorld::attach(Collider& c) {
  assert(!inBullet_);
  if (c.slot_ >= 0) return;
  if (c.id_ == 0) c.id_ = nextId_++;
  std::int32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::int32_t>(proxies_.size());
    proxies_.emplace_back();
  }
  auto& p = proxies_[static_cast<std::size_t>(slot)];
  p = std::make_unique<Proxy>();
  p->collider = &c;
  p->transform = &c.transform();
  p->id = c.id_;
  p->slot = slot;
  p->kind = c.shape_ == Collider::Shape::Box      ? Kind::Box
            : c.shape_ == Collider::Shape::Sphere ? Kind::Sphere
                                                  : Kind::Mesh;
  p->liveIndex = live_.size();
  live_.push_back(p.get());
  c.slot_ = slot;
  // Built at the next flush; a new collider may also take over simulating its object's body.
  markObjectDirty(c.gameObject());
}

void PhysicsWorld::detach(Collider& c) {
  assert(!inBullet_);
  if (c.slot_ < 0) return;
  Proxy& p = *proxies_[static_cast<std::size_t>(c.slot_)];
  ++detaches_;
  retire(p);
  Proxy* last = live_.back();
  live_[p.liveIndex] = last;
  last->liveIndex = p.liveIndex;
  live_.pop_back();
  removedIds_.push_back(p.id);
  p.collider = nullptr;
  p.transform = nullptr;
  p.body.reset();
  p.bodyKey = nullptr;
  p.shape.reset();
  p.meshShape.reset();
  p.meshData.reset();
  p.mesh.reset();
  c.slot_ = -1;
  releaseSlot(p.slot);
  markObjectDirty(c.gameObject());
}

void PhysicsWorld::releaseSlot(std::int32_t slot) {
  // While callbacks run, pairs still name this slot; a new collider must not take it yet.
  (delivering_ > 0 ? retiredSlots_ : freeSlots_).push_back(slot);
}

void PhysicsWorld::colliderChanged(Collider& c) {
  if (c.slot_ >= 0) markDirty(*proxies_[static_cast<std::size_t>(c.slot_)]);
}

void PhysicsWorld::bodyChanged(Rigidbody& body) {
  const GameObject& root = body.gameObject();
  root.visit([&](const GameObject& o) {
    if (&o != &root)
      for (auto& comp : o.components())
        if (Rigidbody* other = Rigidbody::of(*comp); other && other->isActiveAndEnabled()) return false;
    markObjectDirty(o);
    return true;
  });
}

void PhysicsWorld::markDirty(Proxy& p) {
  if (p.dirty) return;
  p.dirty = true;
  dirty_.push_back(p.slot);
}

void PhysicsWorld::markObjectDirty(const GameObject& object) {
  for (auto& comp : object.components())
    if (Collider* c = Collider::of(*comp); c && c->slot_ >= 0)
      markDirty(*proxies_[static_cast<std::size_t>(c->slot_)]);
}

// ---------------------------------------------------------------------------------------------------
// Bringing Bullet up to date

void PhysicsWorld::flush() {
  removeRetired();
  processDirty();
  syncMoved();
}

void PhysicsWorld::processDirty() {
  for (std::size_t i = 0; i < dirty_.size(); ++i) {
    Proxy* p = proxies_[static_cast<std::size_t>(dirty_[i])].get();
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
  // Every built proxy's transform is watched, and all were in step after the last look: unless one
  // of them got a new stamp since, the walk would find nothing. Queries come in bursts (thousands
  // while a match spawns its mobs) with nothing moved in between.
  if (Transform::watchedChanges() == syncedChanges_) return;
  for (Proxy* p : live_) {
    std::uint64_t stamp = p->transform->changeStamp();
    if (stamp == p->stamp) continue;
    p->stamp = stamp;
    // A body on the object itself stays attached wherever the object goes; any other may change
    // with the hierarchy.
    bool bodyLocal = p->body && &p->body->gameObject() == &p->collider->gameObject();
    if (!bodyLocal && p->collider->attachedRigidbody() != p->body.get()) markDirty(*p);
    place(*p);
  }
  syncedChanges_ = Transform::watchedChanges();
  if (!dirty_.empty()) processDirty();
}

void PhysicsWorld::refreshObject(const GameObject& object) {
  bool driverTaken = false;
  for (auto& comp : object.components())
    if (Collider* c = Collider::of(*comp); c && c->slot_ >= 0)
      refreshProxy(*proxies_[static_cast<std::size_t>(c->slot_)], driverTaken);
}

void PhysicsWorld::readSettings(Proxy& p) {
  Collider& c = *p.collider;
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

void PhysicsWorld::refreshProxy(Proxy& p, bool& driverTaken) {
  p.dirty = false;
  readSettings(p);
  Rigidbody* rb = p.collider->attachedRigidbody();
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
    p.stamp = p.transform->changeStamp();
    return;
  }
  unbuild(p);
  p.body = Ref<Rigidbody>(rb);
  p.bodyKey = rb;
  p.simulated = simulated;
  p.drives = drives;
  p.trigger = trigger;
  p.group = group;
  p.collisionGroup = collisionGroup;
  build(p);
}

void PhysicsWorld::buildShape(Proxy& p) {
  p.shapeSized = false;
  p.shape.reset();
  p.meshShape.reset();
  p.meshData.reset();
  switch (p.kind) {
    case Kind::Box:
      p.shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
      break;
    case Kind::Sphere:
      p.shape = std::make_unique<btSphereShape>(0.5f);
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
        p.shape =
            std::make_unique<btScaledBvhTriangleMeshShape>(p.meshShape.get(), btVector3(1.0f, 1.0f, 1.0f));
      } else {
        if (p.mesh && !p.mesh->indices.empty())
          Log::error("MeshCollider on " + p.collider->gameObject().name() +
                     ": mesh indices out of range; it touches nothing");
        p.shape = std::make_unique<btEmptyShape>();
      }
      break;
  }
}

btTransform PhysicsWorld::place(Proxy& p) {
  const Mat4& m = p.transform->localToWorld();
  // The frame is a function of the first three columns alone; compared bit for bit, so even the
  // sign of a zero is the same as in the frame kept.
  if (!p.frameKnown || std::memcmp(p.columns, &m[0], sizeof(Vec3)) != 0 ||
      std::memcmp(p.columns + 1, &m[1], sizeof(Vec3)) != 0 ||
      std::memcmp(p.columns + 2, &m[2], sizeof(Vec3)) != 0) {
    for (int i = 0; i < 3; ++i) p.columns[i] = Vec3(m[i]);
    p.frame = shapes::frameOf(m);
    p.frameKnown = true;
  }
  const shapes::Frame& f = p.frame;
  btMatrix3x3 basis(f.axis[0].x, f.axis[1].x, f.axis[2].x, f.axis[0].y, f.axis[1].y, f.axis[2].y, f.axis[0].z,
                    f.axis[1].z, f.axis[2].z);
  btVector3 origin;
  switch (p.kind) {
    case Kind::Box:
      p.box = shapes::boxOf(m, f, p.localCenter, p.localSize);
      p.boxAligned = shapes::worldAligned(p.box);
      origin = bt(p.box.center);
      if (p.shape && !(p.shapeSized && std::memcmp(&p.shapeHalf, &p.box.half, sizeof(Vec3)) == 0)) {
        setBoxHalfExtents(static_cast<btBoxShape&>(*p.shape), p.box.half);
        p.shapeHalf = p.box.half;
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
    p.object->setWorldTransform(t);
    if (p.drives) p.object->setInterpolationWorldTransform(t);
    world_->updateSingleAabb(p.object.get());
  }
  return t;
}

void PhysicsWorld::build(Proxy& p) {
  if (!p.shape) buildShape(p);
  btTransform t = place(p);
  p.stamp = p.transform->changeStamp();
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
    p.object = std::move(body);
    ++p.transform->watchers_;
    ++drivers_;
    world_->addRigidBody(raw, p.group, maskOf(p.group));
    broadphase_->setPairGroup(raw->getBroadphaseHandle(), p.collisionGroup);
    world_->updateSingleAabb(raw);
    applyBodySettings(p, rb);
    raw->setLinearVelocity(bt(rb.velocity_) * raw->getLinearFactor());
    rb.driver_ = p.slot;
    return;
  }
  auto object = std::make_unique<btCollisionObject>();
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
  world_->addCollisionObject(raw, p.group, maskOf(p.group));
  broadphase_->setPairGroup(raw->getBroadphaseHandle(), p.collisionGroup);
  // Adding takes the bare shape box; every later update adds the contact threshold. Keep them alike.
  world_->updateSingleAabb(raw);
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
  --p.transform->watchers_;
  if (p.drives) --drivers_;
}

void PhysicsWorld::retire(Proxy& p) {
  assert(!inBullet_);
  if (!p.object) return;
  saveDriverVelocity(p);
  --p.transform->watchers_;
  if (p.drives) --drivers_;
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

// ---------------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::step(float dt) {
  if (delivering_ > 0) {
    Log::error("Physics: a step was asked for from inside a physics callback; ignored");
    return;
  }
  purgeRemoved();
  flush();
  triggers_.clear();
  contacts_.clear();
  inBullet_ = true;
  if (world_->getNonStaticRigidBodies().size() > 0)
    world_->stepSimulation(dt, 0, dt);
  else
    world_->performDiscreteCollisionDetection();
  inBullet_ = false;
  writeBackDrivers();
  deliverEvents();
}

void PhysicsWorld::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                const btDispatcherInfo& info) {
  PhysicsWorld& self = static_cast<Dispatcher&>(dispatcher).world;
  Proxy& a = proxyOf(pair.m_pProxy0);
  Proxy& b = proxyOf(pair.m_pProxy1);
  if (a.trigger || b.trigger) {
    // The dbvt keeps pairs a while after their boxes part; those cost one box check here.
    const btBroadphaseProxy& pa = *pair.m_pProxy0;
    const btBroadphaseProxy& pb = *pair.m_pProxy1;
    if (!TestAabbAgainstAabb2(pa.m_aabbMin, pa.m_aabbMax, pb.m_aabbMin, pb.m_aabbMax)) return;
    bool hit;
    if (a.kind != Kind::Mesh && b.kind != Kind::Mesh) {
      hit = self.exactOverlap(a, b);
    } else {
      btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
      hit = self.manifoldCloserThan(pair, -kOverlapEpsilon);
    }
    if (hit) self.triggers_.push_back(makePair(a, b));
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  if (self.manifoldCloserThan(pair, kContactDistance)) self.contacts_.push_back(makePair(a, b));
}

bool PhysicsWorld::exactOverlap(const Proxy& a, const Proxy& b) const {
  if (a.kind == Kind::Box && b.kind == Kind::Box)
    return a.boxAligned && b.boxAligned ? shapes::alignedOverlaps(a.box, b.box, kOverlapEpsilon)
                                        : shapes::overlaps(a.box, b.box, kOverlapEpsilon);
  if (a.kind == Kind::Sphere && b.kind == Kind::Sphere)
    return shapes::overlaps(a.ball, b.ball, kOverlapEpsilon);
  return a.kind == Kind::Box ? shapes::overlaps(a.box, b.ball, kOverlapEpsilon)
                             : shapes::overlaps(b.box, a.ball, kOverlapEpsilon);
}

bool PhysicsWorld::manifoldCloserThan(btBroadphasePair& pair, float distance) {
  if (!pair.m_algorithm) return false;
  manifolds_.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds_);
  for (int i = 0; i < manifolds_.size(); ++i)
    for (int j = 0; j < manifolds_[i]->getNumContacts(); ++j)
      if (manifolds_[i]->getContactPoint(j).getDistance() < distance) return true;
  return false;
}

void PhysicsWorld::writeBackDrivers() {
  // Mostly there is none (a dropped mob drives its body for a step or two): skip the walk then.
  if (drivers_ == 0) return;
  for (Proxy* p : live_) {
    if (!p->drives || !p->object) continue;
    Rigidbody* rb = p->body.get();
    if (!rb) continue;
    const btTransform& pose = p->object->getWorldTransform();
    Transform& t = *p->transform;
    bool keepRotation = hasAll(rb->constraints(), Constraints::FreezeRotation);
    Quat rotation = keepRotation ? t.rotation() : glm::normalize(quat(pose.getRotation()));
    Vec3 center = vec(pose.getOrigin());
    t.setPosition(center - rotation * (p->scale * p->localCenter));
    if (!keepRotation) t.setRotation(rotation);
    p->stamp = t.changeStamp();
    const btMatrix3x3& basis = pose.getBasis();
    for (int i = 0; i < 3; ++i) p->box.axis[i] = vec(basis.getColumn(i));
    p->box.center = center;
    p->boxAligned = shapes::worldAligned(p->box);
    p->ball.center = center;
  }
}

void PhysicsWorld::purgeRemoved() {
  if (removedIds_.empty()) return;
  std::sort(removedIds_.begin(), removedIds_.end());
  auto gone = [&](const Pair& pair) {
    return std::binary_search(removedIds_.begin(), removedIds_.end(), std::uint32_t(pair.key >> 32)) ||
           std::binary_search(removedIds_.begin(), removedIds_.end(), std::uint32_t(pair.key));
  };
  std::erase_if(prevTriggers_, gone);
  std::erase_if(prevContacts_, gone);
  removedIds_.clear();
}

void PhysicsWorld::sortByKey(std::vector<Pair>& pairs) {
  if (pairs.size() < 64) {
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
    return;
  }
  // A busy step has thousands of pairs (cubes of one team overlapping each other). Radix sort, a
  // byte at a time from the lowest, skipping the bytes every key has alike (the ids' high bytes).
  std::uint64_t any = 0, every = ~std::uint64_t(0);
  for (const Pair& pair : pairs) {
    any |= pair.key;
    every &= pair.key;
  }
  std::uint64_t varying = any ^ every;
  sortScratch_.resize(pairs.size());
  for (int shift = 0; shift < 64; shift += 8) {
    if (((varying >> shift) & 0xff) == 0) continue;
    std::size_t start[257] = {};
    for (const Pair& pair : pairs) ++start[((pair.key >> shift) & 0xff) + 1];
    for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
    for (const Pair& pair : pairs) sortScratch_[start[(pair.key >> shift) & 0xff]++] = pair;
    pairs.swap(sortScratch_);
  }
}

void PhysicsWorld::deliverEvents() {
  sortByKey(triggers_);
  sortByKey(contacts_);
  ++delivering_;
  std::size_t j = 0;
  for (const Pair& pair : triggers_) {
    while (j < prevTriggers_.size() && prevTriggers_[j].key < pair.key) ++j;
    bool stay = j < prevTriggers_.size() && prevTriggers_[j].key == pair.key;
    deliver(pair, stay ? Event::TriggerStay : Event::TriggerEnter);
  }
  j = 0;
  for (const Pair& pair : contacts_) {
    while (j < prevContacts_.size() && prevContacts_[j].key < pair.key) ++j;
    if (j < prevContacts_.size() && prevContacts_[j].key == pair.key) continue;
    deliver(pair, Event::CollisionEnter);
  }
  --delivering_;
  freeSlots_.insert(freeSlots_.end(), retiredSlots_.begin(), retiredSlots_.end());
  retiredSlots_.clear();
  std::swap(prevTriggers_, triggers_);
  std::swap(prevContacts_, contacts_);
}

Collider* PhysicsWorld::liveCollider(std::int32_t slot, std::uint32_t id) const {
  const Proxy* p = proxies_[static_cast<std::size_t>(slot)].get();
  return p && p->id == id ? p->collider : nullptr;
}

void PhysicsWorld::deliver(const Pair& pair, Event event) {
  std::uint32_t idLo = std::uint32_t(pair.key >> 32), idHi = std::uint32_t(pair.key);
  // Any callback may deactivate either side (or, against the rules, remove it): look both up again
  // before every call in which a collider may have left, which only a detach does.
  auto sendTo = [&](std::int32_t slot, std::uint32_t id, std::int32_t otherSlot, std::uint32_t otherId) {
    Collider* self = nullptr;
    Collider* other = nullptr;
    std::uint64_t lookedUp = detaches_ - 1;
    for (std::size_t i = 0;; ++i) {
      if (lookedUp != detaches_) {
        self = liveCollider(slot, id);
        other = liveCollider(otherSlot, otherId);
        lookedUp = detaches_;
      }
      if (!self || !other) return;
      auto& components = self->gameObject().components();
      if (i >= components.size()) return;
      Component& c = *components[i];
      switch (event) {
        case Event::TriggerEnter:
          c.onTriggerEnter(*other);
          break;
        case Event::TriggerStay:
          c.onTriggerStay(*other);
          break;
        case Event::CollisionEnter:
          c.onCollisionEnter(*other);
          break;
      }
    }
  };
  sendTo(pair.slotLo, idLo, pair.slotHi, idHi);
  sendTo(pair.slotHi, idHi, pair.slotLo, idLo);
}

// ---------------------------------------------------------------------------------------------------
// Queries

std::vector<PhysicsWorld::Proxy*> PhysicsWorld::gather(const shapes::Aabb& area) {
  struct Collect final : btBroadphaseAabbCallback {
    std::vector<Proxy*> found;
    bool process(const btBroadphaseProxy* proxy) override {
      found.push_back(&proxyOf(proxy));
      return true;
    }
  } collect;
  broadphase_->aabbTest(bt(area.min), bt(area.max), collect);
  return std::move(collect.found);
}

bool PhysicsWorld::inMask(const Proxy& p, LayerMask mask) const {
  return (Layers::bit(p.collider->gameObject().layer()) & mask) != 0;
}

std::vector<Collider*> PhysicsWorld::sortedColliders(std::vector<Proxy*>& hits) {
  std::sort(hits.begin(), hits.end(), [](const Proxy* a, const Proxy* b) { return a->id < b->id; });
  std::vector<Collider*> out;
  out.reserve(hits.size());
  for (Proxy* p : hits) out.push_back(p->collider);
  return out;
}

bool PhysicsWorld::meshOverlaps(Proxy& p, const btConvexShape& probe, const btTransform& at) {
  if (!p.meshShape || !p.object) return false;
  btCollisionObject query;
  query.setCollisionShape(const_cast<btConvexShape*>(&probe));
  query.setWorldTransform(at);
  struct Deepest final : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      if (cp.getDistance() < -kOverlapEpsilon) hit = true;
      return 0;
    }
  } result;
  world_->contactPairTest(&query, p.object.get(), result);
  return result.hit;
}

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

namespace {
btTransform poseOf(const shapes::Obb& box) {
  const Vec3* a = box.axis;
  return btTransform(btMatrix3x3(a[0].x, a[1].x, a[2].x, a[0].y, a[1].y, a[2].y, a[0].z, a[1].z, a[2].z),
                     bt(box.center));
}
}  // namespace

std::vector<Collider*> PhysicsWorld::overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                                                LayerMask mask) {
  flush();
  shapes::Obb query = shapes::boxFromRotation(center, halfExtents, rotation);
  btBoxShape probe(bt(glm::max(query.half, Vec3(kMinExtent))));
  std::vector<Proxy*> hits;
  for (Proxy* p : gather(shapes::aabbOf(query))) {
    if (!inMask(*p, mask)) continue;
    bool hit = p->kind == Kind::Box      ? shapes::overlaps(query, p->box, kOverlapEpsilon)
               : p->kind == Kind::Sphere ? shapes::overlaps(query, p->ball, kOverlapEpsilon)
                                         : meshOverlaps(*p, probe, poseOf(query));
    if (hit) hits.push_back(p);
  }
  return sortedColliders(hits);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask mask) {
  flush();
  shapes::Ball query{center, std::abs(radius)};
  btSphereShape probe(std::max(query.radius, kMinExtent));
  std::vector<Proxy*> hits;
  for (Proxy* p : gather(shapes::aabbOf(query))) {
    if (!inMask(*p, mask)) continue;
    bool hit = p->kind == Kind::Box ? shapes::overlaps(p->box, query, kOverlapEpsilon)
               : p->kind == Kind::Sphere
                   ? shapes::overlaps(query, p->ball, kOverlapEpsilon)
                   : meshOverlaps(*p, probe, btTransform(btQuaternion::getIdentity(), bt(center)));
    if (hit) hits.push_back(p);
  }
  return sortedColliders(hits);
}

std::vector<Collider*> PhysicsWorld::boxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, float maxDistance,
                                             LayerMask mask) {
  flush();
  shapes::Obb start = shapes::boxFromRotation(center, halfExtents, kIdentityRotation);
  Vec3 motion = normalizedOrZero(direction) * std::clamp(maxDistance, 0.0f, kMaxCastDistance);
  shapes::Obb end = start;
  end.center += motion;
  btBoxShape probe(bt(glm::max(start.half, Vec3(kMinExtent))));
  std::vector<Proxy*> hits;
  for (Proxy* p : gather(shapes::merge(shapes::aabbOf(start), shapes::aabbOf(end)))) {
    if (!inMask(*p, mask)) continue;
    bool hit = p->kind == Kind::Box ? shapes::sweepOverlaps(start, motion, p->box, kOverlapEpsilon)
               : p->kind == Kind::Sphere
                   ? shapes::sweepOverlaps(start, motion, p->ball, kOverlapEpsilon)
                   : meshOverlaps(*p, probe, poseOf(start)) ||
                         (motion != Vec3(0.0f) && meshSwept(*p, probe, poseOf(start), poseOf(end)));
    if (hit) hits.push_back(p);
  }
  return sortedColliders(hits);
}

}  // namespace engine
