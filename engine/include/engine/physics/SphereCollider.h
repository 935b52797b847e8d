#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

/// A sphere in the object's local space; its radius scales with the largest axis of the transform.
class SphereCollider : public Collider {
 public:
  struct Settings {
    Vec3 center{0.0f};
    float radius = 0.5f;
    bool isTrigger = false;
  };

  // Two constructors rather than a defaulted argument: a nested struct with member initialisers
  // cannot be a default argument inside its own class.
  SphereCollider();
  explicit SphereCollider(Settings s);

  Vec3 center() const { return center_; }
  void setCenter(Vec3 center);
  float radius() const { return radius_; }
  void setRadius(float radius);

 private:
  Vec3 center_;
  float radius_;
};

}  // namespace engine
