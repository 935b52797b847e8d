#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "core/MatrixOps.h"
#include "core/TransformHistory.h"
#include "core/WatchedTransforms.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
std::uint64_t watchedChangeCount = 0;

// Copies of a template are placed under one parent by the thousand (a match start's mobs): its
// inverse is worked out once for as long as its world matrix stays the same, bit for bit, so the
// answer is the one a fresh inverse gives.
const Mat4& inverseOf(const Mat4& m) {
  thread_local Mat4 key, inverse;
  thread_local bool known = false;
  if (!known || !sameBits(key, m)) {
    key = m;
    inverse = glm::inverse(m);
    known = true;
  }
  return inverse;
}
}  // namespace

// The subtree below a transform that moves again and again while its hierarchy stands (a team root,
// every frame), in walk order: each entry with the index just past its own subtree, so a subtree that
// is dirty already is stepped over. The entries are read independently of each other, where the tree
// walk waits for each object before it knows the next.
struct Transform::DirtyWalk {
  struct Entry {
    Transform* transform;
    std::uint32_t end;
  };
  const Transform* owner = nullptr;
  std::uint64_t seenHierarchy = 0;   // of the last long tree walk
  std::uint64_t hierarchyStamp = 0;  // of the entries; 0 while there are none
  std::vector<Entry> entries;
};

// Kept beside the transforms, found by a slot number in each: a pointer would make every transform a
// word longer, and no longer a whole number of cache lines. A transform lives on one thread.
struct Transform::DirtyWalks {
  std::vector<std::unique_ptr<DirtyWalk>> bySlot = std::vector<std::unique_ptr<DirtyWalk>>(1);  // 0: none
  std::vector<std::uint32_t> freeSlots;
};
thread_local Transform::DirtyWalks Transform::dirtyWalks;

Transform::Transform() : Component(Callbacks::None) {}

Transform::~Transform() {
  if (!ownDirtyWalk()) return;
  dirtyWalks.bySlot[dirtyWalkSlot_].reset();
  dirtyWalks.freeSlots.push_back(dirtyWalkSlot_);
}

// Ours only on the thread that made it; anywhere else the slot means nothing and is left alone.
Transform::DirtyWalk* Transform::ownDirtyWalk() const {
  if (dirtyWalkSlot_ == 0 || dirtyWalkSlot_ >= dirtyWalks.bySlot.size()) return nullptr;
  DirtyWalk* walk = dirtyWalks.bySlot[dirtyWalkSlot_].get();
  return walk && walk->owner == this ? walk : nullptr;
}

std::uint64_t watchedTransformChanges() {
  return watchedChangeCount;
}

Transform* Transform::parent() const {
  return parent_ && !parent_->gameObject().sceneRoot_ ? parent_ : nullptr;
}

void Transform::addChild(std::unique_ptr<GameObject> child) {
  // Thousands of mobs join one parent: while its lists have room this saves no registers for growing.
  if (children_.size() == children_.capacity() || childTransforms_.size() == childTransforms_.capacity()) {
    addChildElse(std::move(child));
    return;
  }
  childTransforms_.push_back(&child->transform());
  children_.push_back(std::move(child));
}

[[gnu::noinline]] void Transform::addChildElse(std::unique_ptr<GameObject>&& child) {
  // A first child (a copied cube's face plate) takes the room a growing push would give it, by the
  // shorter way.
  if (children_.capacity() == 0) children_.reserve(1);
  if (childTransforms_.capacity() == 0) childTransforms_.reserve(1);
  childTransforms_.push_back(&child->transform());
  children_.push_back(std::move(child));
}

std::unique_ptr<GameObject> Transform::takeChild(const GameObject& child) {
  auto it = std::find(childTransforms_.begin(), childTransforms_.end(), &child.transform());
  if (it == childTransforms_.end()) return nullptr;
  auto i = it - childTransforms_.begin();
  std::unique_ptr<GameObject> owned = std::move(children_[std::size_t(i)]);
  children_.erase(children_.begin() + i);
  childTransforms_.erase(it);
  return owned;
}

namespace {
// A bit for each address of a frame's leaving objects (a few hundred at most): most children under a
// crowded parent are told from them here, without a search and without reading the child.
class LeavingFilter {
 public:
  explicit LeavingFilter(std::span<GameObject* const> leaving) {
    for (const GameObject* o : leaving) {
      std::uint32_t s = slot(o);
      bits_[s >> 6] |= std::uint64_t{1} << (s & 63);
    }
  }
  bool mayHold(const GameObject* o) const {
    std::uint32_t s = slot(o);
    return ((bits_[s >> 6] >> (s & 63)) & 1) != 0;
  }

 private:
  static std::uint32_t slot(const GameObject* o) {
    return static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(o) >> 4) * 0x9E3779B97F4A7C15ull >>
                                      54);
  }
  std::uint64_t bits_[16] = {};
};

// Whether sorted holds o, in a search without a branch on the comparisons: a leaving child's place
// among the others is anyone's guess.
bool holds(std::span<GameObject* const> sorted, const GameObject* o) {
  if (sorted.empty()) return false;
  GameObject* const* at = sorted.data();
  for (std::size_t left = sorted.size(); left > 1;) {
    std::size_t half = left / 2;
    // A mask, not a choice: compilers turn the choice into a branch.
    at += half & (std::size_t{0} - std::size_t(std::less<>()(at[half - 1], o)));
    left -= half;
  }
  return *at == o;
}
}  // namespace

void Transform::takeChildren(std::span<GameObject* const> leaving,
                             std::vector<std::unique_ptr<GameObject>>& taken) {
  const std::size_t n = children_.size();
  if (leaving.size() == n) {
    // All of them: the title's mobs as a match starts, a team's cubes as it is destroyed.
    for (auto& child : children_) taken.push_back(std::move(child));
    children_.clear();
    childTransforms_.clear();
    return;
  }
  // Told apart by address, never by a look into the child; past the last of them the rest only move down.
  const LeavingFilter filter(leaving);
  std::size_t kept = 0, i = 0, found = 0;
  for (; i < n && found < leaving.size(); ++i) {
    GameObject* child = children_[i].get();
    if (filter.mayHold(child) && holds(leaving, child)) {
      taken.push_back(std::move(children_[i]));
      ++found;
      continue;
    }
    if (kept != i) {
      children_[kept] = std::move(children_[i]);
      childTransforms_[kept] = childTransforms_[i];
    }
    ++kept;
  }
  if (kept != i) {
    std::move(children_.begin() + std::ptrdiff_t(i), children_.end(),
              children_.begin() + std::ptrdiff_t(kept));
    std::copy(childTransforms_.begin() + std::ptrdiff_t(i), childTransforms_.end(),
              childTransforms_.begin() + std::ptrdiff_t(kept));
  }
  kept += n - i;
  children_.erase(children_.begin() + std::ptrdiff_t(kept), children_.end());
  childTransforms_.erase(childTransforms_.begin() + std::ptrdiff_t(kept), childTransforms_.end());
}

void Transform::clearChildren() {
  // In their order, as a plain clear would; the lists are empty while they go.
  Children doomed = std::move(children_);
  children_.clear();
  childTransforms_.clear();
  doomed.clear();
}

Transform* Transform::find(std::string_view name) const {
  for (auto& c : children_)
    if (c->name() == name) return &c->transform();
  return nullptr;
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  for (std::size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == &gameObject()) return static_cast<int>(i);
  return -1;
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::setParent(Transform* newParent, bool keepWorldPosition) {
  if (!newParent) newParent = &gameObject().engine().root_->transform();
  if (newParent == parent_) return;
  assert(!newParent->isChildOf(*this) && "a transform cannot become its own descendant");
  beforeChange();

  Mat4 world = localToWorld();
  std::unique_ptr<GameObject> self = parent_->takeChild(gameObject());
  assert(self);
  parent_->gameObject().hierarchyChanged();
  newParent->addChild(std::move(self));
  parent_ = newParent;
  newParent->gameObject().hierarchyChanged();

  if (keepWorldPosition) {
    Mat4 local = glm::inverse(newParent->localToWorld()) * world;
    Vec3 scale, translation, skew;
    Vec4 perspective;
    Quat rotation;
    glm::decompose(local, scale, rotation, translation, skew, perspective);
    localPosition_ = translation;
    localRotation_ = glm::normalize(rotation);
    localScale_ = scale;
    localChanged();
  } else {
    markDirty();
  }
  gameObject().refreshHierarchyActive();
}

// Setting what is there already changes nothing: no new world matrices, no change stamps for the
// physics, renderer and UI caches to act on.
void Transform::setLocalPosition(Vec3 p) {
  if (sameBits(localPosition_, p)) return;
  beforeChange();
  localPosition_ = p;
  localChanged();
}

void Transform::setLocalRotation(Quat q) {
  if (sameBits(localRotation_, q)) return;
  // No call on the way to the store, so nothing is kept across one (a cube's build turns every new mob).
  if (historyKeeps()) {
    setLocalRotationElse(q);
    return;
  }
  matrix_ops::storeInHalves(localRotation_, q);
  localChanged();
}

void Transform::setLocalPositionAndRotation(Vec3 p, Quat q) {
  if (sameBits(localPosition_, p) && sameBits(localRotation_, q)) return;
  beforeChange();
  localPosition_ = p;
  matrix_ops::storeInHalves(localRotation_, q);
  localChanged();
}

[[gnu::noinline]] void Transform::setLocalRotationElse(Quat q) {
  gameObject().engine().transformHistory().remember(*this);
  localRotation_ = q;
  localChanged();
}

void Transform::setLocalScale(Vec3 s) {
  if (sameBits(localScale_, s)) return;
  beforeChange();
  localScale_ = s;
  localChanged();
}

const Mat4& Transform::localMatrix() const {
  if (localDirty_) {
    matrix_ops::composeInto(local_, localPosition_, localRotation_, localScale_);
    localDirty_ = false;
  }
  return local_;
}

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    if (parent_)
      matrix_ops::multiplyInto(world_, parent_->localToWorld(), localMatrix());
    else
      world_ = localMatrix();
    dirty_ = false;
  }
  return world_;
}

Mat4 Transform::worldToLocal() const {
  return glm::inverse(localToWorld());
}

Vec3 Transform::position() const {
  return Vec3(localToWorld()[3]);
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

Vec3 Transform::lossyScale() const {
  const Mat4& m = localToWorld();
  return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

void Transform::setPosition(Vec3 p) {
  setLocalPosition(parent_ ? Vec3(matrix_ops::transform(inverseOf(parent_->localToWorld()), Vec4(p, 1.0f)))
                           : p);
}

void Transform::setRotation(Quat q) {
  // No rotation asked under ancestors that have none: the inverse product gives the identity back bit
  // for bit, so it is left out (a match start places two thousand copies so).
  if (sameBits(q, kIdentityRotation) && !rotatedAbove()) {
    setLocalRotation(q);
    return;
  }
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

bool Transform::rotatedAbove() const {
  for (const Transform* t = parent_; t; t = t->parent_)
    if (!sameBits(t->localRotation_, kIdentityRotation)) return true;
  return false;
}

void Transform::translate(Vec3 v, Space space) {
  if (space == Space::Self) v = transformDirection(v);
  setPosition(position() + v);
}

Vec3 Transform::transformDirection(Vec3 v) const {
  return rotation() * v;
}

Vec3 Transform::transformPoint(Vec3 p) const {
  return Vec3(matrix_ops::transform(localToWorld(), Vec4(p, 1.0f)));
}

Vec3 Transform::inverseTransformPoint(Vec3 p) const {
  return Vec3(matrix_ops::transform(worldToLocal(), Vec4(p, 1.0f)));
}

bool Transform::historyKeeps() const {
  const TransformHistory& history = gameObject().engine().transformHistory();
  return history.recording() && rememberedEpoch_ != history.epoch();
}

void Transform::beforeChange() {
  if (historyKeeps()) gameObject().engine().transformHistory().remember(*this);
}

void Transform::localChanged() {
  localDirty_ = true;
  markDirty();
}

namespace {
// Smaller subtrees are walked as a tree: a list would save next to nothing.
constexpr std::size_t kListedFrom = 32;
}  // namespace

void Transform::markDirty() {
  ++changeStamp_;
  watchedChangeCount += watchers_ > 0;
  // A dirty transform's subtree is dirty too (computing a world matrix cleans its ancestors first),
  // so the walk can stop here.
  if (dirty_) return;
  dirty_ = true;
  if (childTransforms_.empty()) return;
  std::uint64_t hierarchy = gameObject().hierarchyStamp();
  DirtyWalk* walk = ownDirtyWalk();
  if (walk && walk->hierarchyStamp == hierarchy) {
    markListed(*walk);
    return;
  }
  // A second long walk over the same hierarchy makes the list, for the walks after it.
  if (markTree() < kListedFrom) return;
  if (!walk) walk = &newDirtyWalk();
  if (walk->seenHierarchy == hierarchy)
    listSubtree(*walk, hierarchy);
  else
    walk->seenHierarchy = hierarchy;
}

Transform::DirtyWalk& Transform::newDirtyWalk() {
  if (dirtyWalks.freeSlots.empty()) {
    dirtyWalkSlot_ = static_cast<std::uint32_t>(dirtyWalks.bySlot.size());
    dirtyWalks.bySlot.emplace_back();
  } else {
    dirtyWalkSlot_ = dirtyWalks.freeSlots.back();
    dirtyWalks.freeSlots.pop_back();
  }
  auto& walk = dirtyWalks.bySlot[dirtyWalkSlot_];
  walk = std::make_unique<DirtyWalk>();
  walk->owner = this;
  return *walk;
}

std::size_t Transform::markTree() {
  // A loop over a list of pending children instead of a call for each; the walk calls nothing else,
  // so one list serves every walk.
  static thread_local std::vector<const std::vector<Transform*, CloneAllocator<Transform*>>*> pending;
  std::size_t visited = 0;
  pending.clear();
  pending.push_back(&childTransforms_);
  while (!pending.empty()) {
    const auto& children = *pending.back();
    pending.pop_back();
    visited += children.size();
    for (Transform* c : children) {
      ++c->changeStamp_;
      watchedChangeCount += c->watchers_ > 0;
      if (c->dirty_) continue;
      c->dirty_ = true;
      if (!c->childTransforms_.empty()) pending.push_back(&c->childTransforms_);
    }
  }
  return visited;
}

void Transform::markListed(const DirtyWalk& walk) {
  const DirtyWalk::Entry* entries = walk.entries.data();
  const std::size_t n = walk.entries.size();
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < n;) {
    if (i + kAhead < n) __builtin_prefetch(entries[i + kAhead].transform);
    Transform* c = entries[i].transform;
    ++c->changeStamp_;
    watchedChangeCount += c->watchers_ > 0;
    if (c->dirty_) {
      i = entries[i].end;
      continue;
    }
    c->dirty_ = true;
    ++i;
  }
}

void Transform::listSubtree(DirtyWalk& walk, std::uint64_t hierarchy) {
  walk.hierarchyStamp = hierarchy;
  walk.entries.clear();
  auto add = [&](auto& self, Transform& t) -> void {
    std::size_t at = walk.entries.size();
    walk.entries.push_back({&t, 0});
    for (Transform* c : t.childTransforms_) self(self, *c);
    walk.entries[at].end = static_cast<std::uint32_t>(walk.entries.size());
  };
  for (Transform* c : childTransforms_) add(add, *c);
}

}  // namespace engine
