#include <algorithm>
#include <new>
#include <utility>

#include "core/Guarded.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "physics/PhysicsWorld.h"
#include "physics/PhysicsWorldBullet.h"

namespace engine {

void PhysicsWorld::step(float dt) {
  if (delivering_ > 0) {
    Log::error("Physics: a step was asked for from inside a physics callback; ignored");
    return;
  }
  purgeRemoved();
  flush();
  triggers_.clear();
  contacts_.clear();
  // A crowd that has just come in (a match start's two thousand mobs) rests on something, each of
  // them beginning a pair with it: Bullet's cache would grow a dozen times over in this one step.
  pairCache_->expected = int(broadphase_->freshProxies());
  inBullet_ = true;
  if (world_->getNonStaticRigidBodies().size() > 0)
    world_->stepSimulation(dt, 0, dt);
  else
    world_->performDiscreteCollisionDetection();
  inBullet_ = false;
  pairCache_->expected = 0;
  writeBackDrivers();
  deliverEvents();
}

namespace {
// Bullet's hash of a pair, by the two proxies' ids, the lower first, which it keeps to itself.
unsigned pairHash(const btBroadphaseProxy& lower, const btBroadphaseProxy& higher) {
  unsigned int key = unsigned(lower.getUid()) | (unsigned(higher.getUid()) << 16);
  key += ~(key << 15);
  key ^= (key >> 10);
  key += (key << 3);
  key ^= (key >> 6);
  key += ~(key << 11);
  key ^= (key >> 16);
  return key;
}
}  // namespace

// Inlined into addNew's run below.
[[gnu::always_inline]] inline void PhysicsWorld::PairCache::addInRoom(btBroadphaseProxy* a,
                                                                      btBroadphaseProxy* b) {
  btBroadphasePairArray& array = getOverlappingPairArray();
  if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);
  int at = array.size();
  new (&array.expandNonInitializing()) btBroadphasePair(*a, *b);
  // Chained at the head of its slot, as Bullet chains a new pair.
  auto slot = int(pairHash(*a, *b) & unsigned(array.capacity() - 1));
  m_next[at] = m_hashTable[slot];
  m_hashTable[slot] = at;
}

void PhysicsWorld::PairCache::addNew(const GridBroadphase::NewPair* pairs, std::size_t count) {
  makeExpectedRoom();
  btBroadphasePairArray& array = getOverlappingPairArray();
  const PairFilter* filter = getOverlapFilterCallback() == ourFilter ? ourFilter : nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    btBroadphaseProxy* a = pairs[i].a;
    btBroadphaseProxy* b = pairs[i].b;
    // Growing the tables and telling a ghost callback are Bullet's to do.
    if (m_ghostPairCallback || array.size() == array.capacity())
      btHashedOverlappingPairCache::addOverlappingPair(a, b);
    else if (filter ? filter->needBroadphaseCollision(a, b) : needsBroadphaseCollision(a, b))
      addInRoom(a, b);
  }
}

void PhysicsWorld::PairCache::reserve(int pairs) {
  btBroadphasePairArray& array = getOverlappingPairArray();
  int capacity = std::max(array.capacity(), 1);
  if (pairs <= capacity) return;
  while (capacity < pairs) capacity *= 2;
  array.reserve(capacity);
  // Bullet's growTables, which it keeps to itself: both tables as long as the array's room, and every
  // pair hashed into them again with the new mask, by Bullet's hash of the two proxies' ids. Each
  // place is set once: a resize would fill the new ones before they are emptied, and the pairs'
  // links are written by the hashing.
  m_hashTable.resizeNoInitialize(capacity);
  m_next.resizeNoInitialize(capacity);
  std::fill_n(&m_hashTable[0], capacity, BT_NULL_PAIR);
  std::fill_n(&m_next[0] + array.size(), capacity - array.size(), BT_NULL_PAIR);
  for (int i = 0; i < array.size(); ++i) {
    const btBroadphasePair& pair = array[i];
    auto at = int(pairHash(*pair.m_pProxy0, *pair.m_pProxy1) & unsigned(capacity - 1));
    m_next[i] = m_hashTable[at];
    m_hashTable[at] = i;
  }
}

void PhysicsWorld::Dispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache,
                                                         const btDispatcherInfo& info,
                                                         btDispatcher* dispatcher) {
  if (info.m_deterministicOverlappingPairs || getNearCallback() != &PhysicsWorld::nearCallback) {
    btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
    return;
  }
  // Bullet's walk over the pairs in their order, without its callback object in between: the near
  // callback neither adds nor removes pairs.
  // The proxies are scattered: the broadphase's a few pairs ahead, ours (which those point to) nearer.
  btBroadphasePairArray& pairs = pairCache->getOverlappingPairArray();
  constexpr int kFar = 8, kNear = 4;
  auto ours = [](const btBroadphaseProxy* q) {
    const Proxy& p = proxyOf(q);
    __builtin_prefetch(&p);
    __builtin_prefetch(reinterpret_cast<const char*>(&p) + 64);
  };
  for (int i = 0, n = pairs.size(); i < n; ++i) {
    if (i + kFar < n) {
      GridBroadphase::prefetchOwner(pairs[i + kFar].m_pProxy0);
      GridBroadphase::prefetchOwner(pairs[i + kFar].m_pProxy1);
    }
    if (i + kNear < n) {
      ours(pairs[i + kNear].m_pProxy0);
      ours(pairs[i + kNear].m_pProxy1);
    }
    nearPair(pairs[i], *this, info);
  }
}

void PhysicsWorld::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                const btDispatcherInfo& info) {
  nearPair(pair, dispatcher, info);
}

// Inlined into the walk above, which calls it for each of a match start's two thousand pairs.
[[gnu::always_inline]] inline void PhysicsWorld::nearPair(btBroadphasePair& pair,
                                                          btCollisionDispatcher& dispatcher,
                                                          const btDispatcherInfo& info) {
  PhysicsWorld& self = static_cast<Dispatcher&>(dispatcher).world;
  Proxy& a = proxyOf(pair.m_pProxy0);
  Proxy& b = proxyOf(pair.m_pProxy1);
  if (a.trigger || b.trigger) {
    // The grid has just dropped every pair whose boxes parted: the boxes of this one overlap.
    bool hit;
    if (a.kind != Kind::Mesh && b.kind != Kind::Mesh) {
      hit = self.exactOverlap(a, b);
    } else {
      self.ensurePose(a);
      self.ensurePose(b);
      btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
      hit = self.manifoldCloserThan(pair, -kOverlapEpsilon);
    }
    if (hit) self.triggers_.push_back(makePair(a, b));
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  if (self.manifoldCloserThan(pair, kContactDistance)) self.contacts_.push_back(makePair(a, b));
}

[[gnu::always_inline]] inline bool PhysicsWorld::exactOverlap(const Proxy& a, const Proxy& b) const {
  if (a.kind == Kind::Box && b.kind == Kind::Box)
    return a.boxAligned && b.boxAligned ? shapes::alignedOverlaps(a.box, b.box, kOverlapEpsilon)
                                        : shapes::overlaps(a.box, b.box, kOverlapEpsilon);
  if (a.kind == Kind::Sphere && b.kind == Kind::Sphere)
    return shapes::overlaps(a.ball, b.ball, kOverlapEpsilon);
  return a.kind == Kind::Box ? shapes::overlaps(a.box, b.ball, kOverlapEpsilon)
                             : shapes::overlaps(b.box, a.ball, kOverlapEpsilon);
}

bool PhysicsWorld::manifoldCloserThan(btBroadphasePair& pair, float distance) {
  // A pair has no algorithm until the narrowphase has accepted it, and then there are no contacts
  // to read.
  if (!pair.m_algorithm) return false;
  // Emptying the member array keeps its memory for the next pair.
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
    // The body sits at the collider's centre, not at the object's origin, so the scaled and
    // rotated offset is taken off. With no rotation, scale 2 and localCenter (0, 1, 0), a body at
    // height 5 puts the object at height 3.
    t.setPosition(center - rotation * (p->scale * p->localCenter));
    if (!keepRotation) t.setRotation(rotation);
    // Takes note of our own change. Otherwise syncMoved would see a moved transform and place the
    // body again from it.
    watch_[p->liveIndex].stamp = t.changeStamp();
    const btMatrix3x3& basis = pose.getBasis();
    // Since that placing is skipped, the world shapes read by exactOverlap and the queries are
    // brought up to date here. A step changes no sizes, so the axes and centres are enough.
    for (int i = 0; i < 3; ++i) p->box.axis[i] = vec(basis.getColumn(i));
    p->box.center = center;
    p->boxAligned = shapes::worldAligned(p->box);
    p->ball.center = center;
  }
}

// Forgets the remembered pairs of removed colliders. erase_if keeps the order, which deliverEvents
// relies on when it walks these lists.
void PhysicsWorld::purgeRemoved() {
  if (removedIds_.empty()) return;
  std::sort(removedIds_.begin(), removedIds_.end());
  auto gone = [&](const Pair& pair) {
    // A key holds one id in its upper 32 bits and the other in its lower: 0x0000000500000009 is
    // the pair of 5 and 9.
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
  // Leaves the bits in which the keys differ. For 0x0105 and 0x0107, any is 0x0107 and every is
  // 0x0105, which leaves 0x0002, so only the lowest byte gets a pass.
  std::uint64_t varying = any ^ every;
  sortScratch_.resize(pairs.size());
  for (int shift = 0; shift < 64; shift += 8) {
    if (((varying >> shift) & 0xff) == 0) continue;
    // Counts go one place up, so that the running sum turns start[b] into the first index for byte
    // b. Bytes 2, 0, 2 give start[0] = 0 and start[2] = 1: the 0 lands at index 0, the twos at 1
    // and 2.
    std::size_t start[257] = {};
    for (const Pair& pair : pairs) ++start[((pair.key >> shift) & 0xff) + 1];
    for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
    // Equal bytes keep their order, and so each pass preserves what the lower bytes have already
    // settled.
    for (const Pair& pair : pairs) sortScratch_[start[(pair.key >> shift) & 0xff]++] = pair;
    pairs.swap(sortScratch_);
  }
}

// Both lists of a kind are in key order, so one index moving forward finds each pair's match from
// the step before. Pairs that have ended are passed over without an event.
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
    // A lasting contact is not reported again; collisions have no stay event.
    if (j < prevContacts_.size() && prevContacts_[j].key == pair.key) continue;
    deliver(pair, Event::CollisionEnter);
  }
  --delivering_;
  // Slots retired in the meantime become available only now, after the last pair that could name
  // them was delivered.
  freeSlots_.insert(freeSlots_.end(), retiredSlots_.begin(), retiredSlots_.end());
  retiredSlots_.clear();
  // This step's lists become the ones to compare with next time; the old ones are cleared by the
  // next step and their memory is reused.
  std::swap(prevTriggers_, triggers_);
  std::swap(prevContacts_, contacts_);
}

// The id check turns away a slot that has since gone to another proxy.
Collider* PhysicsWorld::liveCollider(std::int32_t slot, std::uint32_t id) const {
  const Proxy* p = proxies_[static_cast<std::size_t>(slot)];
  return p && p->id == id ? p->collider : nullptr;
}

void PhysicsWorld::deliver(const Pair& pair, Event event) {
  std::uint32_t idLo = std::uint32_t(pair.key >> 32), idHi = std::uint32_t(pair.key);
  // Any callback may deactivate either side (or, against the rules, remove it): look both up again
  // before every call in which a collider may have left, which only a detach does.
  auto sendTo = [&](std::int32_t slot, std::uint32_t id, std::int32_t otherSlot, std::uint32_t otherId) {
    Collider* self = nullptr;
    Collider* other = nullptr;
    // Any value other than detaches_ forces the lookup on the first round.
    std::uint64_t lookedUp = detaches_ - 1;
    for (std::size_t i = 0;; ++i) {
      if (lookedUp != detaches_) {
        self = liveCollider(slot, id);
        other = liveCollider(otherSlot, otherId);
        lookedUp = detaches_;
      }
      if (!self || !other) return;
      auto& components = self->gameObject().components();
      // The size is read anew each round, as a callback may add or remove components.
      if (i >= components.size()) return;
      Component& c = *components[i];
      // A throw stops that one callback; the others of this pair and the rest of the step still run.
      switch (event) {
        case Event::TriggerEnter:
          detail::guarded(c, "onTriggerEnter", [&] { c.onTriggerEnter(*other); });
          break;
        case Event::TriggerStay:
          detail::guarded(c, "onTriggerStay", [&] { c.onTriggerStay(*other); });
          break;
        case Event::CollisionEnter:
          detail::guarded(c, "onCollisionEnter", [&] { c.onCollisionEnter(*other); });
          break;
      }
    }
  };
  // The second side does its own lookup, so it hears nothing if the first side's callbacks
  // detached either collider.
  sendTo(pair.slotLo, idLo, pair.slotHi, idHi);
  sendTo(pair.slotHi, idHi, pair.slotLo, idLo);
}

}  // namespace engine
