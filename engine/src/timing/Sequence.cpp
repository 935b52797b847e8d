/*
 * A chaining front for a shared SequenceCore: the builder calls forward to the core and return the
 * sequence itself. Without a core, adding items does nothing.
 */
#include "engine/timing/Sequence.h"

#include "timing/SequenceCore.h"

namespace engine {

Sequence::Sequence(std::shared_ptr<detail::SequenceCore> core) : core_(std::move(core)) {}

Sequence& Sequence::append(const TweenHandle& tween) {
  if (core_) core_->append(tween.core_);
  return *this;
}

Sequence& Sequence::join(const TweenHandle& tween) {
  if (core_) core_->join(tween.core_);
  return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
  if (core_) core_->appendInterval(seconds);
  return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> callback) {
  if (core_) core_->appendCallback(std::move(callback));
  return *this;
}

Sequence& Sequence::onComplete(std::function<void()> callback) {
  handle().onComplete(std::move(callback));
  return *this;
}

// The handle shares ownership of the core, so it controls this same sequence, not a copy.
TweenHandle Sequence::handle() const {
  return TweenHandle(core_);
}

}  // namespace engine
