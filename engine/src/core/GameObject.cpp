#include "engine/core/GameObject.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "core/TransformHistory.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace {
// One sequence for every object of every engine: a stamp names one state of one subtree.
std::uint64_t lastHierarchyStamp = 0;
std::uint64_t lastCreationIndex = 0;

// By lookup target, then by component type: 0 not asked yet, else 1 + whether it converts. Per
// thread, so a lookup needs no lock.
thread_local std::vector<std::vector<std::uint8_t>> answersByTarget;
std::atomic<std::size_t> lookupTargets{0};
std::atomic<std::uint32_t> componentTypes{0};

// Kept apart from the scans so they stay small enough to inline.
[[gnu::noinline]] bool learn(Component& c, std::vector<std::uint8_t>& answers, std::uint32_t type,
                             bool (*convert)(Component&)) {
  bool converts = convert(c);
  // A component made outside addComponent has no number of its own to keep the answer under.
  if (type == 0) return converts;
  if (type >= answers.size()) answers.resize(type + 1, 0);
  answers[type] = converts ? 2 : 1;
  return converts;
}

[[gnu::noinline]] std::vector<std::uint8_t>& grow(std::size_t target) {
  answersByTarget.resize(target + 1);
  return answersByTarget[target];
}

inline std::vector<std::uint8_t>& answersFor(std::size_t target) {
  return target < answersByTarget.size() ? answersByTarget[target] : grow(target);
}

inline bool convertsKept(Component& c, std::uint32_t type, std::vector<std::uint8_t>& answers,
                         bool (*convert)(Component&)) {
  if (type < answers.size() && answers[type] != 0) return answers[type] == 2;
  return learn(c, answers, type, convert);
}
}  // namespace

std::size_t detail::newLookupTarget() {
  return lookupTargets.fetch_add(1, std::memory_order_relaxed);
}

std::uint32_t detail::newComponentType() {
  std::uint32_t type = componentTypes.fetch_add(1, std::memory_order_relaxed) + 1;
  // Objects keep their components' types in 16 bits; a program has a few dozen kinds, not thousands.
  if (type > GameObject::kMaxType) throw std::length_error("too many component types");
  return type;
}

Component* detail::firstConverting(const ComponentList& components, std::size_t target,
                                   bool (*convert)(Component&)) {
  if (components.empty()) return nullptr;
  std::vector<std::uint8_t>& answers = answersFor(target);
  for (const auto& c : components)
    if (convertsKept(*c, c->type_, answers, convert)) return c.get();
  return nullptr;
}

bool detail::converts(Component& c, std::size_t target, bool (*convert)(Component&)) {
  return convertsKept(c, c.type_, answersFor(target), convert);
}

GameObject::GameObject(Engine& engine, std::string_view name)
    : engine_(&engine), name_(name), hierarchyStamp_(++lastHierarchyStamp) {
  auto t = std::make_unique<Transform>();
  t->type_ = detail::componentType<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  engine.transformHistory().born(*t);
  // Room for a cube's set (transform, renderers, body, collider, controller) in one allocation:
  // a match start builds thousands of them.
  components_.reserve(8);
  keepType(0, t->type_);
  components_.push_back(std::move(t));
  ++engine_->createdObjects_;
}

GameObject::~GameObject() {
  ++engine_->removedObjects_;
  // Children first, then our components, while our transform still exists for them to look at.
  transform_->clearChildren();
  while (!components_.empty()) popComponent();
}

[[gnu::always_inline]] inline void GameObject::adopt(std::unique_ptr<Component>&& component) {
  Component& c = *component;
  c.gameObject_ = this;
  c.creationIndex_ = ++lastCreationIndex;
  keepType(components_.size(), c.type_);
  components_.push_back(std::move(component));
}

void GameObject::attach(std::unique_ptr<Component> component) {
  // A copy's renderers, bodies and cubes take this path by the thousand: a leaf call into refresh. The
  // list's growth and the frame registry stay out of it, so it saves no registers for them.
  Component& c = *component;
  if (components_.size() == components_.capacity() || c.callbacks_ == Component::Callbacks::Frame) {
    attachElse(std::move(component));
    return;
  }
  adopt(std::move(component));
  engine_->refresh(c);
}

[[gnu::noinline]] void GameObject::attachElse(std::unique_ptr<Component>&& component) {
  Component& c = *component;
  adopt(std::move(component));
  if (c.callbacks_ == Component::Callbacks::Frame) engine_->registerFrameComponent(c);
  engine_->refresh(c);
}

void GameObject::popComponent() {
  keepType(components_.size() - 1, 0);
  components_.pop_back();
}

void GameObject::detach(Component& component) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](const std::unique_ptr<Component>& p) { return p.get() == &component; });
  if (it == components_.end()) return;
  auto index = static_cast<std::size_t>(it - components_.begin());
  // Out of the list before it is gone, so lookups from its destructor no longer find it.
  std::unique_ptr<Component> doomed = std::move(*it);
  components_.erase(it);
  for (std::size_t i = index; i < kKeptTypes; ++i)
    keepType(i, i < components_.size() ? components_[i]->type_ : 0);
}

Component* GameObject::componentOfType(std::uint32_t type, std::size_t first) const {
  for (std::size_t i = first; i < components_.size(); ++i)
    if (components_[i]->type_ == type) return components_[i].get();
  return nullptr;
}

bool GameObject::leaving() const {
  for (const Transform* t = transform_; t; t = t->parent_)
    if (t->gameObject().destroyRequested_) return true;
  return false;
}

void GameObject::layerChanged() {
  for (auto& c : components_)
    if (Collider* collider = Collider::of(*c)) collider->layerChanged();
}

void GameObject::rename(std::string_view name) {
  name_ = name;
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
