#include "core/TransformHistory.h"

#include "core/MatrixOps.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

void TransformHistory::mark() {
  ++epoch_;
  worlds_.clear();
  recording_ = true;
}

void TransformHistory::remember(Transform& t) {
  // Its first change since the mark: its own values and its parent are still those of the mark.
  worldAtMark(t);
}

void TransformHistory::born(Transform& t) const {
  t.rememberedEpoch_ = epoch_;
  t.rememberedSlot_ = kBorn;
}

void TransformHistory::keep(const Transform& t, const Mat4& world) {
  worlds_.push_back(world);
  t.rememberedEpoch_ = epoch_;
  t.rememberedSlot_ = std::uint32_t(worlds_.size() - 1);
}

Mat4 TransformHistory::worldAtMark(const Transform& t) {
  if (!recording_) return t.localToWorld();
  // Up to the nearest transform kept since the mark; those below it are unchanged since, so their local
  // matrices and parents are the mark's. Down again with the product Transform::localToWorld makes,
  // so the same bits.
  path_.clear();
  const Transform* known = &t;
  for (; known && known->rememberedEpoch_ != epoch_; known = known->parent_) path_.push_back(known);
  // Made after the mark: it has no place of the mark (see worldAtMark), what it has now will do.
  if (known && known->rememberedSlot_ == kBorn) return t.localToWorld();
  Mat4 world = known ? worlds_[known->rememberedSlot_] : Mat4(1.0f);
  for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
    const Transform& node = **it;
    if (known || it != path_.rbegin())
      matrix_ops::multiplyInto(world, world, node.localMatrix());
    else
      world = node.localMatrix();
    keep(node, world);
  }
  return world;
}

}  // namespace engine
