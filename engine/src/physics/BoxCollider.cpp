/*
 * Keeps a box's centre and size, and passes each change to shapeChanged so that an attached
 * collider's world hears of it.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

BoxCollider::BoxCollider() : BoxCollider(Settings{}) {}

BoxCollider::BoxCollider(Settings s) : Collider(Shape::Box, s.isTrigger), center_(s.center), size_(s.size) {}

void BoxCollider::setCenter(Vec3 center) {
  center_ = center;
  shapeChanged();
}

void BoxCollider::setSize(Vec3 size) {
  size_ = size;
  shapeChanged();
}

}  // namespace engine
