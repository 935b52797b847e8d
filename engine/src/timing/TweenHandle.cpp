/*
 * A chainable front to a shared tween core: setters return the handle even when it is empty, and
 * leave a finished tween unchanged.
 */
#include "engine/timing/TweenHandle.h"

#include "timing/TweenCore.h"

namespace engine {

TweenHandle& TweenHandle::setEase(Ease ease) {
  if (core_ && !core_->finished()) core_->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::setDelay(float seconds) {
  // The system compares this with the time waited at each pass, so changing it after the delay has
  // run out has no effect.
  if (core_ && !core_->finished()) core_->delay = seconds;
  return *this;
}

TweenHandle& TweenHandle::setUnscaled(bool unscaled) {
  if (core_ && !core_->finished()) core_->unscaled = unscaled;
  return *this;
}

TweenHandle& TweenHandle::onUpdate(std::function<void()> callback) {
  if (core_ && !core_->finished()) core_->onUpdate = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> callback) {
  // Replaces the earlier callback rather than adding to it.
  if (core_ && !core_->finished()) core_->onComplete = std::move(callback);
  return *this;
}

bool TweenHandle::isActive() const {
  return core_ && core_->isActive();
}

void TweenHandle::kill(bool complete) {
  if (core_) core_->kill(complete);
}

void TweenHandle::complete(bool withCallbacks) {
  if (core_) core_->complete(withCallbacks);
}

}  // namespace engine
