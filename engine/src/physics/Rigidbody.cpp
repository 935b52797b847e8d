/*
 * Keeps a body's settings and velocity and tells the PhysicsWorld when they change. Each settings
 * setter stores its value first and then calls changed(), which stays silent unless the component
 * is active and enabled. Most paths look the world up with find() and cope with there being none.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "physics/PhysicsWorld.h"

namespace engine {

Rigidbody::Rigidbody() : Rigidbody(Settings{}) {}

Rigidbody::Rigidbody(Settings s) : Component(Callbacks::None), settings_(s) {
  isRigidbody_ = true;
}

// One of the three conditions is enough to count as not simulated, so a body without gravity does
// not qualify even when it is not kinematic.
bool Rigidbody::isSimulated() const {
  return !settings_.isKinematic && settings_.useGravity &&
         !hasAll(settings_.constraints, Constraints::FreezePosition);
}

void Rigidbody::onEnable() {
  PhysicsWorld::of(engine()).bodyChanged(*this);
}

void Rigidbody::onDisable() {
  if (PhysicsWorld* w = PhysicsWorld::find(engine())) w->bodyChanged(*this);
}

void Rigidbody::changed() {
  if (!isActiveAndEnabled()) return;
  if (PhysicsWorld* w = PhysicsWorld::find(engine())) w->bodyChanged(*this);
}

void Rigidbody::setMass(float mass) {
  settings_.mass = mass;
  changed();
}

void Rigidbody::setUseGravity(bool useGravity) {
  if (settings_.useGravity == useGravity) return;
  settings_.useGravity = useGravity;
  changed();
}

void Rigidbody::setKinematic(bool kinematic) {
  if (settings_.isKinematic == kinematic) return;
  settings_.isKinematic = kinematic;
  changed();
}

void Rigidbody::setConstraints(Constraints constraints) {
  settings_.constraints = constraints;
  changed();
}

// With driver_ at 0 or above the world's value wins; velocity_ is the fallback.
Vec3 Rigidbody::velocity() const {
  if (driver_ >= 0)
    if (PhysicsWorld* w = PhysicsWorld::find(engine())) return w->bodyVelocity(*this);
  return velocity_;
}

void Rigidbody::setVelocity(Vec3 velocity) {
  velocity_ = velocity;
  if (driver_ >= 0)
    if (PhysicsWorld* w = PhysicsWorld::find(engine())) w->setBodyVelocity(*this, velocity);
}

}  // namespace engine
