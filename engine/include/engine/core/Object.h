#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>

namespace engine {

namespace detail {
struct Handle;
}

/// Base of everything a Ref can point at: game objects and components.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  /// Shared liveness token; Ref keeps it, the object clears it when it goes away.
  const std::shared_ptr<detail::Handle>& handle() const;

  // Made in the clone arena while a template is copied (Engine::instantiate), so a copy's objects
  // and components share one allocation.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;
  static void* operator new(std::size_t size, std::align_val_t alignment);
  static void operator delete(void* block, std::align_val_t alignment) noexcept;

 private:
  mutable std::shared_ptr<detail::Handle> handle_;
};

namespace detail {
struct Handle {
  Object* target;
};
}  // namespace detail

/// A reference that tests false once its target has been removed. It never dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? target->handle() : nullptr) {}
  Ref(T& target) : handle_(target.handle()) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return handle_ && handle_->target ? static_cast<T*>(handle_->target) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { handle_.reset(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  std::shared_ptr<detail::Handle> handle_;
};

}  // namespace engine
