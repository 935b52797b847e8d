#include "engine/core/GameObject.h"

#include <atomic>
#include <typeinfo>

#include "core/TransformHistory.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
// One sequence for every object of every engine: a stamp names one state of one subtree.
std::uint64_t lastHierarchyStamp = 0;
std::uint64_t lastCreationIndex = 0;

struct Seen {
  const std::type_info* type;
  bool converts;
};
// By lookup target, then by dynamic type; per thread, so a lookup needs no lock.
thread_local std::vector<std::vector<Seen>> seenByTarget;
std::atomic<std::size_t> lookupTargets{0};

// Kept apart from the scans so they stay small enough to inline.
[[gnu::noinline]] bool learn(Component& c, std::vector<Seen>& seen, bool (*convert)(Component&)) {
  bool converts = convert(c);
  seen.push_back({&typeid(c), converts});
  return converts;
}

[[gnu::noinline]] std::vector<Seen>& grow(std::size_t target) {
  seenByTarget.resize(target + 1);
  return seenByTarget[target];
}

inline std::vector<Seen>& seenFor(std::size_t target) {
  return target < seenByTarget.size() ? seenByTarget[target] : grow(target);
}

inline bool convertsKept(Component& c, std::vector<Seen>& seen, bool (*convert)(Component&)) {
  const std::type_info* type = &typeid(c);
  for (const Seen& s : seen)
    if (s.type == type) return s.converts;
  return learn(c, seen, convert);
}
}  // namespace

std::size_t detail::newLookupTarget() {
  return lookupTargets.fetch_add(1, std::memory_order_relaxed);
}

Component* detail::firstConverting(const std::vector<std::unique_ptr<Component>>& components,
                                   std::size_t target, bool (*convert)(Component&)) {
  if (components.empty()) return nullptr;
  std::vector<Seen>& seen = seenFor(target);
  for (const auto& c : components)
    if (convertsKept(*c, seen, convert)) return c.get();
  return nullptr;
}

bool detail::converts(Component& c, std::size_t target, bool (*convert)(Component&)) {
  return convertsKept(c, seenFor(target), convert);
}

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), hierarchyStamp_(++lastHierarchyStamp) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  engine.transformHistory().born(*t);
  // Room for a cube's set (transform, renderers, body, collider, controller) in one allocation:
  // a match start builds thousands of them.
  components_.reserve(8);
  components_.push_back(std::move(t));
  ++engine_->createdObjects_;
}

GameObject::~GameObject() {
  ++engine_->removedObjects_;
  // Children first, then our components, while our transform still exists for them to look at.
  transform_->clearChildren();
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

void GameObject::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  c.creationIndex_ = ++lastCreationIndex;
  components_.push_back(std::move(component));
  if (c.callbacks_ == Component::Callbacks::Frame) engine_->registerFrameComponent(c);
  engine_->refresh(c);
}

void GameObject::setName(std::string name) {
  name_ = std::move(name);
  hierarchyChanged();
}

void GameObject::hierarchyChanged() {
  std::uint64_t stamp = ++lastHierarchyStamp;
  for (Transform* t = transform_; t; t = t->parent_) t->gameObject().hierarchyStamp_ = stamp;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshHierarchyActive();
}

void GameObject::refreshHierarchyActive() {
  Transform* parent = transform_->parent_;
  bool parentActive = !parent || parent->gameObject().activeInHierarchy_;
  bool now = activeSelf_ && parentActive;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (std::size_t i = 0; i < components_.size(); ++i) engine_->refresh(*components_[i]);
  for (auto& child : transform_->children_) child->refreshHierarchyActive();
}

}  // namespace engine
