#pragma once

#include "engine/timing/Observable.h"

namespace engine {

class Component;
class Engine;

/// Frame-driven streams. Each subscription has its own clock, started when it subscribes; all of them
/// push in the afterUpdate phase and live as long as the engine (or the component, where one is given).
class Streams {
 public:
  /// Ticks 1, 2, 3, ... each `seconds` of scaled frame time after the subscription; a long frame pushes
  /// every tick that fell due in it. A period of 0 or less ticks once per frame.
  static Observable<long> interval(Engine& engine, float seconds);
  /// Once per frame, from the frame after the subscription.
  static Observable<Unit> everyUpdate(Engine& engine);
  /// Once per frame while the component is active and enabled, already in the frame of a subscription
  /// made before the push phase (in start or update); the subscription ends for good when the component
  /// is destroyed.
  static Observable<Unit> updateAsObservable(Component& component);
};

}  // namespace engine
