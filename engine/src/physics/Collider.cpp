/*
 * Ties a collider component to the physics world: enabling attaches it, disabling detaches it, and
 * setting changes in between are forwarded to the world. A slot_ below zero means there is nothing
 * registered to update, so shape and layer changes then stop early. Separately from that
 * registration, world bounds and the governing rigidbody are worked out from the transform
 * hierarchy on each call, with nothing cached here.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "physics/PhysicsWorld.h"
#include "physics/ShapeMath.h"

namespace engine {

Collider::Collider(Shape shape, bool trigger) : Component(Callbacks::None), shape_(shape), trigger_(trigger) {
  isCollider_ = true;
}

Collider::~Collider() {
  // Removal normally comes with onDisable; this covers a collider dropped without one.
  if (slot_ >= 0)
    if (PhysicsWorld* w = PhysicsWorld::find(engine())) w->detach(*this);
}

void Collider::onEnable() {
  PhysicsWorld::of(engine()).attach(*this);
}

void Collider::onDisable() {
  if (PhysicsWorld* w = PhysicsWorld::find(engine())) w->detach(*this);
}

void Collider::setTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  shapeChanged();
}

void Collider::setCollisionGroup(int group) {
  if (collisionGroup_ == group) return;
  collisionGroup_ = group;
  shapeChanged();
}

void Collider::layerChanged() {
  if (slot_ < 0) return;
  if (PhysicsWorld* w = PhysicsWorld::find(engine())) w->layerChanged(*this);
}

void Collider::tagChanged() {
  if (PhysicsWorld* w = PhysicsWorld::find(engine())) w->tagChanged(*this);
}

// Setters store their new value before calling this, so a change made while slot_ is negative is
// kept in the fields though no world is told.
void Collider::shapeChanged() {
  if (slot_ < 0) return;
  if (PhysicsWorld* w = PhysicsWorld::find(engine())) w->colliderChanged(*this);
}

// The search starts at this object and climbs to the root, so the nearest body wins; an inactive
// or disabled one is passed over in favour of one higher up.
Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (Rigidbody* body = Rigidbody::of(*c); body && body->isActiveAndEnabled()) return body;
  return nullptr;
}

Bounds Collider::bounds() const {
  const Mat4& m = transform().localToWorld();
  shapes::Frame f = shapes::frameOf(m);
  shapes::Aabb box;
  switch (shape_) {
    case Shape::Box: {
      auto& b = static_cast<const BoxCollider&>(*this);
      box = shapes::aabbOf(shapes::boxOf(m, f, b.center(), b.size()));
      break;
    }
    case Shape::Sphere: {
      auto& s = static_cast<const SphereCollider&>(*this);
      box = shapes::aabbOf(shapes::ballOf(m, f, s.center(), s.radius()));
      break;
    }
    case Shape::Mesh: {
      auto& mesh = static_cast<const MeshCollider&>(*this).mesh();
      Vec3 origin(m[3]);
      // A missing or empty mesh yields a zero-size box at the transform's position.
      box = {origin, origin};
      if (mesh && !mesh->positions.empty()) {
        // Seeded from a vertex, not the origin: with the origin at x = 5 and unrotated, unscaled
        // vertices at local x 2 to 3, the box spans 7 to 8 rather than 5 to 8.
        box.min = box.max = Vec3(m * Vec4(mesh->positions[0], 1.0f));
        for (Vec3 p : mesh->positions) {
          Vec3 w(m * Vec4(p, 1.0f));
          box.min = glm::min(box.min, w);
          box.max = glm::max(box.max, w);
        }
      }
      break;
    }
  }
  return Bounds::fromMinMax(box.min, box.max);
}

}  // namespace engine
