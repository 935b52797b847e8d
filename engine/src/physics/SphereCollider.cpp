/*
 * Holds a sphere's local centre and radius; each setter stores its value before calling
 * shapeChanged(), even when the value is unchanged.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

SphereCollider::SphereCollider() : SphereCollider(Settings{}) {}

SphereCollider::SphereCollider(Settings s)
    : Collider(Shape::Sphere, s.isTrigger), center_(s.center), radius_(s.radius) {}

void SphereCollider::setCenter(Vec3 center) {
  center_ = center;
  shapeChanged();
}

void SphereCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

}  // namespace engine
