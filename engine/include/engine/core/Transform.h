#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/CloneAllocator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

/// Position, rotation and scale relative to the parent; owns the child objects, in order.
/// World values are recomputed lazily from a dirty flag.
class Transform final : public Component {
 public:
  Transform();
  ~Transform() override;

  /// None for a root object.
  Transform* parent() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& getChild(int index) const { return *childTransforms_[static_cast<std::size_t>(index)]; }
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
  /// Both at once, as setLocalPosition then setLocalRotation (one change, not two).
  void setLocalPositionAndRotation(Vec3 p, Quat q);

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
  friend class TransformHistory;

  /// Before any change of our local values or parent: the engine's history may keep where we stood.
  void beforeChange();
  /// The history would keep our world matrix before a change now.
  bool historyKeeps() const;
  /// setLocalRotation when the history keeps our world matrix first.
  void setLocalRotationElse(Quat q);
  /// Our own position, rotation or scale changed.
  void localChanged();
  /// Our world matrix may have changed: an ancestor moved, or we did.
  void markDirty();
  struct DirtyWalk;
  /// markDirty's walks below us: through the tree (returns how many it reached), or through the list
  /// of our subtree, made by listSubtree and kept while our hierarchy stamp stands.
  std::size_t markTree();
  static void markListed(const DirtyWalk& walk);
  void listSubtree(DirtyWalk& walk, std::uint64_t hierarchy);
  DirtyWalk& newDirtyWalk();
  DirtyWalk* ownDirtyWalk() const;
  struct DirtyWalks;
  static thread_local DirtyWalks dirtyWalks;
  const Mat4& localMatrix() const;
  /// Some ancestor has a rotation of its own.
  bool rotatedAbove() const;
  /// Children join and leave only through these, which keep the two lists in step.
  void addChild(std::unique_ptr<GameObject> child);
  void addChildElse(std::unique_ptr<GameObject>&& child);
  /// Our child's ownership, taken out of our list; none when it is not ours.
  std::unique_ptr<GameObject> takeChild(const GameObject& child);
  /// Leaving (all ours; sorted by address unless it is all of them) moved to taken, in our order, in one
  /// pass; the rest keep theirs.
  void takeChildren(std::span<GameObject* const> leaving, std::vector<std::unique_ptr<GameObject>>& taken);
  void clearChildren();

  Transform* parent_ = nullptr;  // the owner of our object; outlives us
  // What markDirty reads of every transform below a moving team root, side by side, and the children's
  // transforms next to their objects: the walk touches one line of each transform and no object.
  mutable bool localDirty_ = true;
  mutable bool dirty_ = true;
  int watchers_ = 0;
  std::uint64_t changeStamp_ = 1;
  using Children = std::vector<std::unique_ptr<GameObject>, CloneAllocator<std::unique_ptr<GameObject>>>;
  std::vector<Transform*, CloneAllocator<Transform*>> childTransforms_;
  Children children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = kIdentityRotation;
  Vec3 localScale_{1.0f};
  // A moving team root dirties every world matrix below it, but their local matrices stay put.
  mutable Mat4 local_{1.0f};
  mutable Mat4 world_{1.0f};
  // The history's epoch in which it last kept our world matrix, and where.
  mutable std::uint64_t rememberedEpoch_ = 0;
  mutable std::uint32_t rememberedSlot_ = 0;
  // What markDirty knows of our subtree (the list its walks take once our hierarchy repeats); 0: none.
  std::uint32_t dirtyWalkSlot_ = 0;
};

}  // namespace engine
