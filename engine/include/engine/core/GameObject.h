#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Engine;
class Transform;

namespace detail {
template <class T>
concept ComponentBelow = requires(Component* c) {
  static_cast<T*>(c);
};

// Whether a component type converts to T never changes, so the engine keeps the answer per concrete
// type, numbered where the type is made (addComponent): a lookup then costs a table read, not a
// dynamic_cast, for every component it tries. Below is the lookup's side of it.

/// A number of its own for a component type that lookups ask for.
std::size_t newLookupTarget();
/// A number of its own for a concrete component type, up to GameObject::kMaxType; 0 is never given.
std::uint32_t newComponentType();
// firstConverting and converts, declared with Component (its friends), answer from that table.

template <class T>
std::size_t lookupTarget() {
  static const std::size_t target = newLookupTarget();
  return target;
}
template <class T>
std::uint32_t componentType() {
  static const std::uint32_t type = newComponentType();
  return type;
}
template <class T>
bool convertsTo(Component& c) {
  return dynamic_cast<T*>(&c) != nullptr;
}

/// dynamic_cast<T*>(c).
template <class T>
T* componentAs(Component* c) {
  if constexpr (ComponentBelow<T>)
    return converts(*c, lookupTarget<T>(), &convertsTo<T>) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

/// The first of components that converts to T, or none.
template <class T>
T* firstComponent(const ComponentList& components) {
  if constexpr (ComponentBelow<T>) {
    return static_cast<T*>(firstConverting(components, lookupTarget<T>(), &convertsTo<T>));
  } else {
    for (const auto& c : components)
      if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
}
}  // namespace detail

/// A scene object: name, layer, activation, one Transform (its first component) and more components.
/// Created by Engine::createObject or Engine::instantiate; owned by its parent transform (or the scene).
class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string_view name) {
    // The same name again is no rename: walks cached under the old stamp still hold. Inline, so a
    // literal's compare is a few instructions (a match start names two thousand mobs "Mob" again).
    if (name != name_) rename(name);
  }
  int layer() const { return layer_; }
  void setLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    // The physics keeps its colliders' layers beside their shapes, for the queries' masks. A fresh
    // object, its transform alone, has none to tell (a match start sets two thousand mobs' layers).
    if (components_.size() > 1) layerChanged();
  }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() const { return *transform_; }
  Engine& engine() const { return *engine_; }

  /// Changes whenever an object joins or leaves this object's subtree or one in it (this one too) is
  /// renamed; the values never repeat, so a walk of the subtree cached under it stays right.
  std::uint64_t hierarchyStamp() const { return hierarchyStamp_; }

  /// True from a destroy request until the object is removed at the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }
  /// Going at the end of the frame: its own destruction asked, or an ancestor's (which takes it along).
  bool leaving() const;
  /// Survives Engine::loadScene.
  void keepAcrossLoads() { keepAcrossLoads_ = true; }
  bool keptAcrossLoads() const { return keepAcrossLoads_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    ref.type_ = detail::componentType<T>();
    attach(std::move(owned));
    return ref;
  }

  template <class T>
  T* getComponent() const {
    // A final type has no kinds below it: its components are the ones of its number, no table asked.
    if constexpr (std::is_final_v<T> && detail::ComponentBelow<T>) {
      const std::uint32_t type = detail::componentType<T>();
      for (std::size_t i = 0; i < kKeptTypes; ++i)
        if (keptTypes_[i] == type) return static_cast<T*>(components_[i].get());
      return components_.size() > kKeptTypes ? static_cast<T*>(componentOfType(type, kKeptTypes)) : nullptr;
    } else {
      return detail::firstComponent<T>(components_);
    }
  }

  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (T* t = detail::componentAs<T>(c.get())) out.push_back(t);
    return out;
  }

  /// Depth-first, this object first; inactive objects are skipped unless asked for.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    visit([&](const GameObject& o) {
      if (found) return false;
      if (!includeInactive && !o.activeInHierarchy()) return false;
      found = o.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }

  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    visit([&](const GameObject& o) {
      if (!includeInactive && !o.activeInHierarchy()) return false;
      for (T* t : o.getComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }

  const ComponentList& components() const { return components_; }

  /// The highest number a component type is given.
  static constexpr std::uint32_t kMaxType = 0xFFFF;

  /// Pre-order walk of this object and its subtree; return false from fn to skip a subtree.
  template <class Fn>
  void visit(Fn&& fn) const;

 private:
  friend class Engine;
  friend class Transform;

  // The types of the first components, held here so a lookup by type reads this object, not each
  // component in turn. A cube has six components; eight fit the line with the list.
  static constexpr std::size_t kKeptTypes = 8;

  GameObject(Engine& engine, std::string_view name);
  void attach(std::unique_ptr<Component> component);
  void attachElse(std::unique_ptr<Component>&& component);
  /// Makes component ours, at the end of the list; the engine is not told. Inlined into both attaches.
  void adopt(std::unique_ptr<Component>&& component);
  /// Takes component out of the list and deletes it; the kept types of the ones after it move down.
  void detach(Component& component);
  /// The first component from index first on whose type is type, read from the components.
  Component* componentOfType(std::uint32_t type, std::size_t first) const;
  void keepType(std::size_t index, std::uint32_t type) {
    if (index < kKeptTypes) keptTypes_[index] = static_cast<std::uint16_t>(type);
  }
  /// Removes the last component, its type first, so lookups from its destructor no longer see it.
  void popComponent();
  void rename(std::string_view name);
  void layerChanged();
  void refreshHierarchyActive();
  /// A fresh hierarchy stamp for this object and every ancestor.
  void hierarchyChanged();

  Engine* engine_;
  std::string name_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  bool keepAcrossLoads_ = false;
  bool sceneRoot_ = false;
  std::uint64_t hierarchyStamp_;
  Transform* transform_ = nullptr;  // components_[0]
  // keptTypes_[i] is components_[i]'s type, 0 past the list's end: types start at 1, so 0 answers no
  // lookup. Next to the list, so a lookup mostly reads one line of the object.
  std::array<std::uint16_t, kKeptTypes> keptTypes_{};
  ComponentList components_;
};

template <class T>
T* Component::getComponent() const {
  return gameObject_->getComponent<T>();
}

}  // namespace engine

#include "engine/core/Transform.h"

namespace engine {
template <class Fn>
void GameObject::visit(Fn&& fn) const {
  if (!fn(*this)) return;
  for (int i = 0; i < transform_->childCount(); ++i) transform_->getChild(i).gameObject().visit(fn);
}
}  // namespace engine
