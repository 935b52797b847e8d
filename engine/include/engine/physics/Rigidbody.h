#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Constraints.h"

namespace engine {

class PhysicsWorld;

/// Physical body for the colliders on its object and on descendants that have no Rigidbody of their own.
///
/// It is simulated (it falls, collides and drives its transform) while it is free to move under gravity:
/// not kinematic, useGravity on, position not frozen on all three axes. Otherwise its colliders follow
/// their transforms. The collider on its own object (the first box or sphere) is the simulated shape;
/// colliders on descendants ride along with the transforms.
class Rigidbody final : public Component {
 public:
  struct Settings {
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    Constraints constraints = Constraints::None;
  };

  // Two constructors rather than a defaulted argument: a nested struct with member initialisers
  // cannot be a default argument inside its own class.
  Rigidbody();
  explicit Rigidbody(Settings s);

  /// The component as a Rigidbody, or none: dynamic_cast<Rigidbody*> without its cost.
  static Rigidbody* of(Component& component) {
    return component.isRigidbody_ ? static_cast<Rigidbody*>(&component) : nullptr;
  }

  float mass() const { return settings_.mass; }
  void setMass(float mass);
  bool useGravity() const { return settings_.useGravity; }
  void setUseGravity(bool useGravity);
  bool isKinematic() const { return settings_.isKinematic; }
  void setKinematic(bool kinematic);
  Constraints constraints() const { return settings_.constraints; }
  void setConstraints(Constraints constraints);

  /// While simulated: the body's velocity now. Otherwise the last value set or simulated.
  Vec3 velocity() const;
  void setVelocity(Vec3 velocity);

  /// Free to move under gravity, by its settings (whether it has a shape to simulate or not).
  bool isSimulated() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  void changed();

  Settings settings_;
  Vec3 velocity_{0.0f};
  std::int32_t driver_ = -1;  // the physics world's entry of the collider that simulates us
};

}  // namespace engine
