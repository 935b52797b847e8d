#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, then our components, while our transform still exists for them to look at.
  transform_->children_.clear();
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

void GameObject::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  if (c.frameCallbacks_) engine_->registerFrameComponent(c);
  engine_->refresh(c);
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
