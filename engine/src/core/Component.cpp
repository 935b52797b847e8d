/*
 * Passes a component's requests on to the engine of the object that holds it; the destructor also
 * takes the component out of the engine's frame list and batch queue, which keep plain pointers to
 * it.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Component::~Component() {
  if (!gameObject_) return;
  if (registryIndex_ >= 0) gameObject_->engine().unregisterFrameComponent(*this);
  if (batchSlots_ > 0) gameObject_->engine().forgetBatched(*this);
}

Transform& Component::transform() const {
  return gameObject_->transform();
}
Engine& Component::engine() const {
  return gameObject_->engine();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before attachment only the flag changes; attaching refreshes the component anyway.
  if (gameObject_) gameObject_->engine().refresh(*this);
}

void Component::destroy(GameObject& object, float delaySeconds) const {
  engine().destroy(object, delaySeconds);
}

void Component::destroy(Component& component) const {
  engine().destroy(component);
}

}  // namespace engine
