#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

/// Base of the collider shapes. While active and enabled it is in the physics world, following its
/// transform every step (or driving it, when it carries a simulated Rigidbody).
///
/// Trigger and collision callbacks go to every component of the collider's object, enabled or not.
class Collider : public Component {
 public:
  ~Collider() override;

  /// The component as a Collider, or none: dynamic_cast<Collider*> without its cost.
  static Collider* of(Component& component) {
    return component.isCollider_ ? static_cast<Collider*>(&component) : nullptr;
  }

  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);

  /// The active and enabled Rigidbody on this object or its nearest ancestor that has one; none if
  /// there is none. Valid for the current call.
  Rigidbody* attachedRigidbody() const;

  /// Colliders that share a collision group other than 0 never meet: no pair, no trigger or collision
  /// events between them (queries still find them). Group 0, the default, meets every collider.
  int collisionGroup() const { return collisionGroup_; }
  void setCollisionGroup(int group);

  /// The component Physics::overlapSphereTagged hands back with this collider, none by default: set by
  /// whoever owns both, a caller after that component of what it finds then reads nothing else of it.
  /// Whoever sets it clears it before the component goes.
  Component* queryTag() const { return queryTag_; }
  void setQueryTag(Component* tag) {
    queryTag_ = tag;
    // Inline: a match start tags two thousand colliders before they are in the world.
    if (slot_ >= 0) tagChanged();
  }

  /// World-space box around the shape, from the transform as it is now.
  Bounds bounds() const;

  /// Stable id, given when the collider first becomes active; it orders pairs and query results.
  /// Zero before that.
  std::uint32_t id() const { return id_; }

  void onEnable() override;
  void onDisable() override;

 protected:
  enum class Shape : std::uint8_t { Box, Sphere, Mesh };
  Collider(Shape shape, bool trigger);
  /// The shape's own dimensions changed: the world picks them up before the next step or query.
  void shapeChanged();

 private:
  friend class GameObject;
  friend class PhysicsWorld;

  void tagChanged();
  void layerChanged();

  Shape shape_;
  bool trigger_;
  std::uint32_t id_ = 0;
  int collisionGroup_ = 0;
  std::int32_t slot_ = -1;  // our entry in the physics world while we are in it
  Component* queryTag_ = nullptr;
};

}  // namespace engine
