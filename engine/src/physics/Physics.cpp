/*
 * Turns uneven frame times into whole fixed steps of a PhysicsWorld, and forwards queries and
 * gravity to it. Time gathers in accumulator_ until a step is due, and each step advances the
 * world, then stepCount_. Queries leave that clock alone.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/core/Time.h"
#include "physics/PhysicsWorld.h"

namespace engine {

namespace {
// A frame of exactly kFixedDeltaTime, summed in floats, must still come to one step.
constexpr double kStepTolerance = 1e-6;
}  // namespace

Physics::Physics(Engine& engine) : System(engine), world_(std::make_unique<PhysicsWorld>()) {}

// Defined here, where PhysicsWorld is a complete type, as unique_ptr needs to delete it.
Physics::~Physics() = default;

// If the step limit leaves 2.4 steps waiting, the two whole ones are dropped and 0.4 stays for the
// next frame.
void Physics::physics(float scaledDelta) {
  constexpr double kStep = Time::kFixedDeltaTime;
  accumulator_ += scaledDelta;
  int steps = 0;
  while (accumulator_ + kStepTolerance >= kStep && steps < kMaxStepsPerFrame) {
    // May go below zero by up to kStepTolerance; the next frame's time makes that up.
    accumulator_ -= kStep;
    step();
    ++steps;
  }
  // A frame too long to catch up with is not carried into the next ones.
  if (accumulator_ + kStepTolerance >= kStep) accumulator_ = std::fmod(accumulator_, kStep);
}

// Anything run from inside the world's step still reads the count of the steps finished before it.
void Physics::step() {
  world_->step(Time::kFixedDeltaTime);
  ++stepCount_;
}

std::vector<Collider*> Physics::overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, LayerMask mask) {
  return world_->overlapBox(center, halfExtents, rotation, mask);
}

bool Physics::checkBox(Vec3 center, Vec3 halfExtents, Quat rotation, LayerMask mask) {
  return world_->checkBox(center, halfExtents, rotation, mask);
}

// Not a plain read: the world first removes detached colliders still waiting to leave Bullet, so
// their pairs are not counted.
std::size_t Physics::broadphasePairCount() {
  return world_->broadphasePairCount();
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, LayerMask mask) {
  return world_->overlapSphere(center, radius, mask);
}

std::vector<Physics::Tagged> Physics::overlapSphereTagged(Vec3 center, float radius, LayerMask mask) {
  return world_->overlapSphereTagged(center, radius, mask);
}

std::vector<Collider*> Physics::boxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, float maxDistance,
                                        LayerMask mask) {
  return world_->boxCast(center, halfExtents, direction, maxDistance, mask);
}

Vec3 Physics::gravity() const {
  return world_->gravity();
}

void Physics::setGravity(Vec3 gravity) {
  world_->setGravity(gravity);
}

}  // namespace engine
