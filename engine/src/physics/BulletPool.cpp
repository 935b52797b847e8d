/*
 * Destroys a pooled Bullet object or shape in place and returns its slot; without a pool it is
 * simply deleted.
 */
#include "physics/BulletPool.h"

namespace engine {

namespace {
template <class T>
void giveBack(BulletPool* pool, T* made) {
  if (!pool) {
    delete made;
    return;
  }
  made->~T();
  pool->give(made);
}
}  // namespace

void BulletDelete::operator()(btCollisionObject* object) const noexcept {
  giveBack(pool, object);
}

void BulletDelete::operator()(btCollisionShape* shape) const noexcept {
  giveBack(pool, shape);
}

}  // namespace engine
