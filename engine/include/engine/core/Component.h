#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/CloneAllocator.h"
#include "engine/core/Object.h"

namespace engine {

class Collider;
class Engine;
class Rigidbody;
class GameObject;
class Transform;
struct Template;
class Component;

/// An object's components, its transform first.
using ComponentList = std::vector<std::unique_ptr<Component>, CloneAllocator<std::unique_ptr<Component>>>;

namespace detail {
/// The first component that converts to the type numbered target (convert answers for one
/// component), or none.
Component* firstConverting(const ComponentList& components, std::size_t target, bool (*convert)(Component&));
/// Whether c converts to the type numbered target.
bool converts(Component& c, std::size_t target, bool (*convert)(Component&));
}  // namespace detail

/// Base of every component. Owned by its game object; the lifecycle hooks run on the main thread in
/// creation order, in the frame order that Engine documents.
class Component : public Object {
 public:
  /// Which hooks besides the activation ones (awake, onEnable, onDisable, onDestroy) a component takes.
  /// Frame: start, update and lateUpdate. StartOnly: its one start() at first activation, nothing per
  /// frame (managers, panels). None: nothing more (renderers, colliders, cubes: thousands of them).
  enum class Callbacks : std::uint8_t { Frame, StartOnly, None };

  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  /// Its object is active in the hierarchy, it is enabled, and it has been told so (onEnable ran).
  bool isActiveAndEnabled() const { return live_; }
  /// Bumped each time the component stops being active and enabled; routines started before a bump end.
  std::uint32_t deactivations() const { return deactivations_; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onCollisionEnter(Collider& /*other*/) {}
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onDestroy() {}

  template <class T>
  T* getComponent() const;

 protected:
  explicit Component(Callbacks callbacks = Callbacks::Frame) : callbacks_(callbacks) {}
  /// Made disabled, it joins its object with no onEnable, as if switched off before it was added.
  Component(Callbacks callbacks, bool enabled) : enabled_(enabled), callbacks_(callbacks) {}

  // Shorthands for game code, forwarding to the engine of this component's object.
  void destroy(GameObject& object, float delaySeconds = 0.0f) const;
  void destroy(Component& component) const;

 private:
  friend class Engine;
  friend class GameObject;
  // They mark themselves below, so the physics can find them among an object's components without
  // a dynamic_cast for each.
  friend class Collider;
  friend class Rigidbody;
  // Lookups by type read type_.
  friend Component* detail::firstConverting(const ComponentList&, std::size_t, bool (*)(Component&));
  friend bool detail::converts(Component&, std::size_t, bool (*)(Component&));

  GameObject* gameObject_ = nullptr;  // the owner; outlives the component
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;
  bool started_ = false;
  Callbacks callbacks_;
  bool destroyQueued_ = false;
  bool isCollider_ = false;
  bool isRigidbody_ = false;
  std::uint32_t deactivations_ = 0;
  // Its concrete type's number (detail::componentType), for lookups by type without a cast.
  std::uint32_t type_ = 0;
  std::int32_t registryIndex_ = -1;
  // Entries of the engine's batch queue that name this component and have not been applied yet.
  std::uint32_t batchSlots_ = 0;
  std::uint64_t creationIndex_ = 0;  // keeps start() in creation order across both kinds
};

}  // namespace engine
