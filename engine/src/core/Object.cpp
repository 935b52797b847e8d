#include "engine/core/Object.h"

namespace engine {

Object::~Object() {
  if (handle_) handle_->target = nullptr;
}

const std::shared_ptr<detail::Handle>& Object::handle() const {
  if (!handle_) handle_ = std::make_shared<detail::Handle>(detail::Handle{const_cast<Object*>(this)});
  return handle_;
}

}  // namespace engine
