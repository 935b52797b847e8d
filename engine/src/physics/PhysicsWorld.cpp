#include "physics/PhysicsWorld.h"

#include <cassert>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "physics/PhysicsWorldBullet.h"

namespace engine {

PhysicsWorld::PhysicsWorld() : bulletPool_(std::make_unique<BulletPool>()) {
  btDefaultCollisionConstructionInfo info;
  // Bullet's own narrowphase only runs for solid pairs and for boxes against a mesh: a match at 2000
  // mobs holds five manifolds at most. A full pool hands out heap memory instead, with the same
  // results; a big one is paged in and threaded through at every start.
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
  pairCache_ = std::make_unique<PairCache>();
  broadphase_ = std::make_unique<GridBroadphase>(*pairCache_);
  // A match start's crowd brings two thousand pairs at once, each of which Bullet would look for.
  broadphase_->setAddNew([](btOverlappingPairCache& cache, const GridBroadphase::NewPair* pairs,
                            std::size_t count) { static_cast<PairCache&>(cache).addNew(pairs, count); });
  filter_ = std::make_unique<PairFilter>();
  pairCache_->setOverlapFilterCallback(filter_.get());
  pairCache_->ourFilter = filter_.get();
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

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
  return *engine.system<Physics>().world_;
}

PhysicsWorld* PhysicsWorld::find(Engine& engine) {
  Physics* physics = engine.findSystem<Physics>();
  return physics ? physics->world_.get() : nullptr;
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

void PhysicsWorld::attach(Collider& c) {
  assert(!inBullet_);
  if (c.slot_ >= 0) return;
  if (c.id_ == 0) c.id_ = nextId_++;
  std::int32_t slot;
  Proxy* p;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    // Nothing of the collider that had the slot may carry over.
    p = proxies_[static_cast<std::size_t>(slot)];
    std::destroy_at(p);
    std::construct_at(p);
  } else {
    slot = static_cast<std::int32_t>(proxies_.size());
    std::size_t inBlock = proxies_.size() % kProxyBlock;
    if (inBlock == 0) proxyBlocks_.push_back(std::make_unique<Proxy[]>(kProxyBlock));
    p = &proxyBlocks_.back()[inBlock];
    proxies_.push_back(p);
  }
  p->collider = &c;
  p->transform = &c.transform();
  p->tag = c.queryTag_;
  p->id = c.id_;
  p->slot = slot;
  p->layer = c.gameObject().layer();
  p->kind = c.shape_ == Collider::Shape::Box      ? Kind::Box
            : c.shape_ == Collider::Shape::Sphere ? Kind::Sphere
                                                  : Kind::Mesh;
  p->liveIndex = live_.size();
  live_.push_back(p);
  watch_.push_back({p->transform, 0});
  c.slot_ = slot;
  // Built at the next flush; a new collider may also take over simulating its object's body.
  markDirty(*p);
  markObjectDirty(c.gameObject());
}

void PhysicsWorld::layerChanged(Collider& c) {
  proxies_[static_cast<std::size_t>(c.slot_)]->layer = c.gameObject().layer();
}

void PhysicsWorld::tagChanged(const Collider& c) {
  proxies_[static_cast<std::size_t>(c.slot_)]->tag = c.queryTag_;
}

void PhysicsWorld::detach(Collider& c) {
  assert(!inBullet_);
  if (c.slot_ < 0) return;
  Proxy& p = *proxies_[static_cast<std::size_t>(c.slot_)];
  ++detaches_;
  retire(p);
  Proxy* last = live_.back();
  live_[p.liveIndex] = last;
  watch_[p.liveIndex] = watch_.back();
  last->liveIndex = p.liveIndex;
  live_.pop_back();
  watch_.pop_back();
  removedIds_.push_back(p.id);
  p.collider = nullptr;
  p.transform = nullptr;
  p.tag = nullptr;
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
  // Without built colliders or children there is nothing to mark below an object, whether it has a
  // body of its own or not: a new mob's face.
  auto bare = [](const Transform& t) { return t.watchers_ == 0 && t.childCount() == 0; };
  // A new mob and its face have nothing built yet: the walk below would only pass them by.
  const Transform& top = root.transform();
  if (top.watchers_ == 0) {
    bool allBare = true;
    for (int i = 0, n = top.childCount(); i < n && allBare; ++i) allBare = bare(top.getChild(i));
    if (allBare) return;
  }
  root.visit([&](const GameObject& o) {
    if (bare(o.transform())) return false;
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
  // An attached collider waits in dirty_ until it is built, and a built one watches its transform:
  // on a new object (thousands come at a match start) there is nothing to mark.
  if (object.transform().watchers_ == 0) return;
  for (auto& comp : object.components())
    if (Collider* c = Collider::of(*comp); c && c->slot_ >= 0)
      markDirty(*proxies_[static_cast<std::size_t>(c->slot_)]);
}

}  // namespace engine
