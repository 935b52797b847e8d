#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

/// Position, rotation and scale relative to the parent; owns the child objects, in order.
/// World values are recomputed lazily from a dirty flag.
class Transform final : public Component {
 public:
  Transform() : Component(Callbacks::None) {}
  ~Transform() override;

  /// None for a root object.
  Transform* parent() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& getChild(int index) const;
  /// Direct child with that name, or none.
  Transform* find(std::string_view name) const;
  int siblingIndex() const;
  bool isChildOf(const Transform& ancestor) const;

  /// Moves this object (and ownership of it) under parent; none makes it a root. Keeping the world
  /// position also keeps the world rotation and, as far as possible, the scale.
  void setParent(Transform* parent, bool keepWorldPosition = true);

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;

  void translate(Vec3 v, Space space = Space::Self);
  Vec3 transformDirection(Vec3 v) const;
  Vec3 transformPoint(Vec3 p) const;
  Vec3 inverseTransformPoint(Vec3 p) const;
  Vec3 forward() const { return transformDirection({0, 0, 1}); }
  Vec3 right() const { return transformDirection({1, 0, 0}); }
  Vec3 up() const { return transformDirection({0, 1, 0}); }

  /// Changes whenever this transform's world matrix may have changed (own or an ancestor's change).
  std::uint64_t changeStamp() const { return changeStamp_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class PhysicsWorld;  // watches the transforms its colliders follow

  /// Our own position, rotation or scale changed.
  void localChanged();
  /// Our world matrix may have changed: an ancestor moved, or we did.
  void markDirty();
  const Mat4& localMatrix() const;

  Transform* parent_ = nullptr;  // the owner of our object; outlives us
  std::vector<std::unique_ptr<GameObject>> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = kIdentityRotation;
  Vec3 localScale_{1.0f};
  // A moving team root dirties every world matrix below it, but their local matrices stay put.
  mutable Mat4 local_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable bool localDirty_ = true;
  mutable bool dirty_ = true;
  std::uint64_t changeStamp_ = 1;
  int watchers_ = 0;
};

}  // namespace engine
