/*
 * Builds a Bullet collision world of boxes and counts the pairs that overlap in it. The
 * constructor wires configuration, dispatcher and broadphase into the world, add() puts boxes in,
 * and overlaps() reads the manifolds left by the caller's last detection pass.
 */
#include "BareBullet.h"

#include "physics/PhysicsWorld.h"

BareBullet::BareBullet(bool tuned) {
  btDefaultCollisionConstructionInfo info;
  if (tuned) {
    info.m_defaultMaxPersistentManifoldPoolSize = 16384;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16384;
  }
  config = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  broadphase->m_deferedcollide = tuned;
  world = std::make_unique<MovedOnlyWorld>(dispatcher.get(), broadphase.get(), config.get());
  world->movedOnly = tuned;
}

// Members are destroyed in reverse order, objects and shapes before the world, so the boxes must
// leave it here or it would be left with dangling pointers.
BareBullet::~BareBullet() {
  // A benchmark may have taken some out already.
  for (auto& o : objects)
    if (o->getBroadphaseHandle()) world->removeCollisionObject(o.get());
}

btCollisionObject* BareBullet::add(const btTransform& t, btVector3 half, int flags) {
  shapes.push_back(std::make_unique<btBoxShape>(half));
  objects.push_back(std::make_unique<btCollisionObject>());
  btCollisionObject* o = objects.back().get();
  o->setCollisionShape(shapes.back().get());
  o->setWorldTransform(t);
  o->setCollisionFlags(flags);
  o->forceActivationState(DISABLE_DEACTIVATION);
  world->addCollisionObject(o);
  return o;
}

std::int64_t BareBullet::overlaps() const {
  std::int64_t n = 0;
  for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    for (int j = 0; j < m->getNumContacts(); ++j)
      if (m->getContactPoint(j).getDistance() < -engine::PhysicsWorld::kOverlapEpsilon) {
        ++n;
        break;
      }
  }
  return n;
}
