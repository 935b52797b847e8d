#include "engine/core/Object.h"

#include "engine/core/CloneAllocator.h"

namespace engine {

Object::~Object() {
  if (!handle_) return;
  handle_->target = nullptr;
  detail::dropHandle(handle_);
}

detail::Handle* Object::makeHandle() const {
  // A copy's components get theirs while it is built (awake keeps Refs): in its arena with them.
  handle_ = new (detail::cloneAllocate(sizeof(detail::Handle))) detail::Handle{const_cast<Object*>(this), 1};
  return handle_;
}

void detail::freeHandle(Handle* handle) noexcept {
  detail::cloneRelease(handle);
}

void* Object::operator new(std::size_t size) {
  return detail::cloneAllocate(size);
}

void Object::operator delete(void* block) noexcept {
  detail::cloneRelease(block);
}

// The arena's blocks are aligned for ordinary types only.
void* Object::operator new(std::size_t size, std::align_val_t alignment) {
  return ::operator new(size, alignment);
}

void Object::operator delete(void* block, std::align_val_t alignment) noexcept {
  ::operator delete(block, alignment);
}

}  // namespace engine
