#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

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
  if (!known || std::memcmp(&key, &m, sizeof m) != 0) {
    key = m;
    inverse = glm::inverse(m);
    known = true;
  }
  return inverse;
}
}  // namespace

Transform::~Transform() = default;

std::uint64_t watchedTransformChanges() {
  return watchedChangeCount;
}

Transform* Transform::parent() const {
  return parent_ && !parent_->gameObject().sceneRoot_ ? parent_ : nullptr;
}

void Transform::addChild(std::unique_ptr<GameObject> child) {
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
  beforeChange();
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
    local_ =
        glm::scale(glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_), localScale_);
    localDirty_ = false;
  }
  return local_;
}

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    world_ = parent_ ? parent_->localToWorld() * localMatrix() : localMatrix();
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
  setLocalPosition(parent_ ? Vec3(inverseOf(parent_->localToWorld()) * Vec4(p, 1.0f)) : p);
}

void Transform::setRotation(Quat q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::translate(Vec3 v, Space space) {
  if (space == Space::Self) v = transformDirection(v);
  setPosition(position() + v);
}

Vec3 Transform::transformDirection(Vec3 v) const {
  return rotation() * v;
}

Vec3 Transform::transformPoint(Vec3 p) const {
  return Vec3(localToWorld() * Vec4(p, 1.0f));
}

Vec3 Transform::inverseTransformPoint(Vec3 p) const {
  return Vec3(worldToLocal() * Vec4(p, 1.0f));
}

void Transform::beforeChange() {
  TransformHistory& history = gameObject().engine().transformHistory();
  if (history.recording() && rememberedEpoch_ != history.epoch()) history.remember(*this);
}

void Transform::localChanged() {
  localDirty_ = true;
  markDirty();
}

void Transform::markDirty() {
  ++changeStamp_;
  if (watchers_ > 0) ++watchedChangeCount;
  // A dirty transform's subtree is dirty too (computing a world matrix cleans its ancestors first),
  // so the walk can stop here.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : childTransforms_) c->markDirty();
}

}  // namespace engine
