#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine {

class Collider;
class Component;
class PhysicsWorld;

/// The physics world (Bullet): fixed steps of Time::kFixedDeltaTime scaled seconds, trigger and collision
/// callbacks per step in a fixed order, and overlap queries.
///
/// Queries see every active collider at its transform's current place (moved objects included), trigger
/// colliders too; a collider counts when its object's layer is in the mask. Touching faces are not an
/// overlap. Results are ordered by Collider::id, and the pointers are valid for the current call only.
class Physics final : public System {
 public:
  /// Steps run in one frame at most; the rest of a long frame's time is dropped.
  static constexpr int kMaxStepsPerFrame = 8;

  explicit Physics(Engine& engine);
  ~Physics() override;

  void physics(float scaledDelta) override;
  /// One fixed step now, outside the frame's time keeping (tools, benchmarks).
  void step();
  std::uint64_t stepCount() const { return stepCount_; }
  /// Pairs the broadphase holds: those of colliders whose broadphase boxes meet (tests, benchmarks).
  std::size_t broadphasePairCount();

  std::vector<Collider*> overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                                    LayerMask mask = Layers::kEverything);
  /// Whether overlapBox would find anything: the answer alone, as cheap as the question allows.
  bool checkBox(Vec3 center, Vec3 halfExtents, Quat rotation = kIdentityRotation,
                LayerMask mask = Layers::kEverything);
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask = Layers::kEverything);
  /// A collider found and its Collider::queryTag.
  struct Tagged {
    Collider* collider;
    Component* tag;
  };
  /// overlapSphere's colliders with their query tags, in the same order. The tags are read apart from
  /// the colliders and their objects: a caller that tagged what it looks for reads nothing of the rest.
  std::vector<Tagged> overlapSphereTagged(Vec3 center, float radius, LayerMask mask = Layers::kEverything);
  /// What the box (axis-aligned) meets while it is swept from center along direction over maxDistance,
  /// including what it overlaps where it starts.
  std::vector<Collider*> boxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, float maxDistance,
                                 LayerMask mask = Layers::kEverything);

  Vec3 gravity() const;
  void setGravity(Vec3 gravity);

 private:
  friend class PhysicsWorld;  // PhysicsWorld::of: the Bullet side is the engine's own business

  std::unique_ptr<PhysicsWorld> world_;
  double accumulator_ = 0.0;
  std::uint64_t stepCount_ = 0;
};

}  // namespace engine
