#include "engine/core/Object.h"

#include "engine/core/CloneAllocator.h"

namespace engine {

Object::~Object() {
  if (handle_) handle_->target = nullptr;
}

const std::shared_ptr<detail::Handle>& Object::handle() const {
  // A copy's components get theirs while it is built (awake keeps Refs): in its arena with them.
  if (!handle_)
    handle_ = std::allocate_shared<detail::Handle>(CloneAllocator<detail::Handle>(),
                                                   detail::Handle{const_cast<Object*>(this)});
  return handle_;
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
