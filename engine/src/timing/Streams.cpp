/*
 * Builds streams that register nothing until someone subscribes; the stored lambda then adds a
 * timer or per-frame entry to the engine's StreamSystem, so two subscribers to one interval count
 * from their own start times.
 */
#include "engine/timing/Streams.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/timing/StreamSystem.h"

namespace engine {

Observable<long> Streams::interval(Engine& engine, float seconds) {
  Engine* e = &engine;
  return Observable<long>([e, seconds](Observable<long>::Observer next) {
    return e->system<StreamSystem>().addInterval(seconds, std::move(next));
  });
}

Observable<Unit> Streams::everyUpdate(Engine& engine) {
  Engine* e = &engine;
  return Observable<Unit>([e](Observable<Unit>::Observer next) {
    return e->system<StreamSystem>().addFrameStream(std::move(next), nullptr);
  });
}

Observable<Unit> Streams::updateAsObservable(Component& component) {
  Engine* e = &component.engine();
  // A Ref, since the component may be destroyed before anyone subscribes; such a late subscriber
  // gets an empty Subscription.
  Ref<Component> owner(component);
  return Observable<Unit>([e, owner](Observable<Unit>::Observer next) {
    Component* c = owner.get();
    if (!c) return Subscription();
    return e->system<StreamSystem>().addFrameStream(std::move(next), c);
  });
}

}  // namespace engine
