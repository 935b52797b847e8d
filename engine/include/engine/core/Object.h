#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

class Object;

namespace detail {
/// What a Ref holds: its target while that lives, none after. Refs and their targets live on the main
/// thread, so the count of holders is a plain one: a copy of a Ref costs no locked instruction.
struct Handle {
  Object* target;
  std::uint32_t holders;  // the Refs holding it, plus one while the target lives
};
void freeHandle(Handle* handle) noexcept;
inline Handle* holdHandle(Handle* handle) noexcept {
  if (handle) ++handle->holders;
  return handle;
}
inline void dropHandle(Handle* handle) noexcept {
  if (handle && --handle->holders == 0) freeHandle(handle);
}
}  // namespace detail

/// Base of everything a Ref can point at: game objects and components.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  /// The liveness token Refs hold; the object clears it when it goes away.
  detail::Handle* handle() const { return handle_ ? handle_ : makeHandle(); }

  // Made in the clone arena while a template is copied (Engine::instantiate), so a copy's objects
  // and components share one allocation.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;
  static void* operator new(std::size_t size, std::align_val_t alignment);
  static void operator delete(void* block, std::align_val_t alignment) noexcept;

 private:
  detail::Handle* makeHandle() const;

  mutable detail::Handle* handle_ = nullptr;
};

/// A reference that tests false once its target has been removed. It never dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? detail::holdHandle(target->handle()) : nullptr) {}
  Ref(T& target) : handle_(detail::holdHandle(target.handle())) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}
  Ref(const Ref& other) : handle_(detail::holdHandle(other.handle_)) {}
  Ref(Ref&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Ref& operator=(const Ref& other) {
    if (this != &other) {
      detail::dropHandle(handle_);
      handle_ = detail::holdHandle(other.handle_);
    }
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      detail::dropHandle(handle_);
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~Ref() { detail::dropHandle(handle_); }

  T* get() const { return handle_ && handle_->target ? static_cast<T*>(handle_->target) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { detail::dropHandle(std::exchange(handle_, nullptr)); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  detail::Handle* handle_ = nullptr;
};

}  // namespace engine
