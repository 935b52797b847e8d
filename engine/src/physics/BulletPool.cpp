#include "physics/BulletPool.h"

namespace engine {

void BulletDelete::operator()(btCollisionObject* object) const noexcept {
  if (!pool) {
    delete object;
    return;
  }
  object->~btCollisionObject();
  pool->give(object);
}

void BulletDelete::operator()(btCollisionShape* shape) const noexcept {
  if (!pool) {
    delete shape;
    return;
  }
  shape->~btCollisionShape();
  pool->give(shape);
}

}  // namespace engine
