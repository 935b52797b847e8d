#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

/// What a second instance of a scene singleton removes of itself.
enum class DuplicateRemoval { Component, Object };

/// Registers self in instance unless a live one is there already. A duplicate queues the removal of
/// its component or of its whole object (deferred to the end of the frame, so it still receives this
/// frame's callbacks) and gets false; the registered instance is never replaced.
template <class T>
bool claimSingleton(Ref<T>& instance, T& self, DuplicateRemoval removal) {
  if (instance && instance.get() != &self) {
    if (removal == DuplicateRemoval::Component)
      self.engine().destroy(static_cast<Component&>(self));
    else
      self.engine().destroy(self.gameObject());
    return false;
  }
  instance = &self;
  return true;
}

}  // namespace engine
