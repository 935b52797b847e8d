#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

/// A box in the object's local space, scaled and turned with its transform.
class BoxCollider final : public Collider {
 public:
  struct Settings {
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    bool isTrigger = false;
  };

  // Two constructors rather than a defaulted argument: a nested struct with member initialisers
  // cannot be a default argument inside its own class.
  BoxCollider();
  explicit BoxCollider(Settings s);

  Vec3 center() const { return center_; }
  void setCenter(Vec3 center);
  Vec3 size() const { return size_; }
  void setSize(Vec3 size);

 private:
  Vec3 center_;
  Vec3 size_;
};

}  // namespace engine
