#pragma once

#include <cstddef>

namespace engine {

namespace detail {
/// From the clone arena open on this thread (Engine::instantiate opens one per copy), else from the
/// general allocator. Either way cloneRelease gives it back.
void* cloneAllocate(std::size_t size);
void cloneRelease(void* block) noexcept;
}  // namespace detail

/// An allocator over the clone arena, for the small containers that every object of a copied tree
/// carries (its component list, its children): they come out of the copy's one reservation too.
template <class T>
struct CloneAllocator {
  using value_type = T;
  // The element itself is a pointer for a list of pointers (a transform's children): its size is meant.
  static constexpr std::size_t kElementBytes = sizeof(value_type);  // NOLINT(bugprone-sizeof-expression)

  CloneAllocator() = default;
  template <class U>
  CloneAllocator(const CloneAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(detail::cloneAllocate(n * kElementBytes)); }
  void deallocate(T* p, std::size_t) noexcept { detail::cloneRelease(p); }

  template <class U>
  friend bool operator==(const CloneAllocator&, const CloneAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace engine
