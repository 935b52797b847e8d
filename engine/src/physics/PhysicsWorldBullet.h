#pragma once

// Shared by the PhysicsWorld sources only: the Bullet classes the world is made of and the conversions
// between our vectors and Bullet's.

#include "physics/PhysicsWorld.h"

static_assert(sizeof(btScalar) == sizeof(float),
              "Bullet must be built in single precision (pkg-config flags)");

namespace engine {

inline btVector3 bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 vec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat quat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

inline constexpr float kMinExtent = 1e-4f;

class PhysicsWorld::Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, PhysicsWorld& owner)
      : btCollisionDispatcher(config), world(owner) {
    setNearCallback(&PhysicsWorld::nearCallback);
  }
  void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;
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
  /// addCollisionObject with the broadphase box given instead of the one its shape would give.
  void addWithBox(btCollisionObject* object, int group, int mask, const btVector3& lo, const btVector3& hi) {
    object->setWorldArrayIndex(m_collisionObjects.size());
    m_collisionObjects.push_back(object);
    int type = object->getCollisionShape()->getShapeType();
    object->setBroadphaseHandle(
        getBroadphase()->createProxy(lo, hi, type, object, group, mask, m_dispatcher1));
  }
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

// Bullet's pair cache, whose scan for a destroyed proxy's pairs can be turned off while removeRetired
// has already taken those pairs out, and which can make room for many new pairs at once.
class PhysicsWorld::PairCache final : public btHashedOverlappingPairCache {
 public:
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    if (!pairsGone) btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
  }
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
    makeExpectedRoom();
    return btHashedOverlappingPairCache::addOverlappingPair(a, b);
  }
  /// addOverlappingPair for each of these pairs in turn, all known not to be here, which Bullet would
  /// look for first; each is placed as Bullet places it.
  void addNew(const GridBroadphase::NewPair* pairs, std::size_t count);
  /// One such pair that passed the filter, with room for it in the array.
  void addInRoom(btBroadphaseProxy* a, btBroadphaseProxy* b);
  /// Room for this many pairs, made as Bullet's own growth would make it, only in one step: the same
  /// power of two, the pairs where they were.
  void reserve(int pairs);
  void makeExpectedRoom() {
    if (expected <= 0) return;
    reserve(getNumOverlappingPairs() + expected);
    expected = 0;
  }
  bool pairsGone = false;
  /// The filter this cache was given, if it is still the one it asks: then asked without a virtual call.
  const PairFilter* ourFilter = nullptr;
  /// New pairs likely to come besides those there are: room is made for them at the first that does.
  int expected = 0;
};

}  // namespace engine
