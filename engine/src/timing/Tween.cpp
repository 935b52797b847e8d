/*
 * Makes tween cores, registers each with the engine's TweenSystem and returns a handle that shares
 * it. Transform tweens meet in transformTween and number tweens in valueTween, and both end in
 * start. No animated value is written while a tween is being made: the system's later pass does
 * that, so an ease, delay or callback set on the returned handle at once holds from the first run.
 * complete and kill work the other way round and look up running tweens by target.
 */
#include "engine/timing/Tween.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/timing/TweenSystem.h"
#include "engine/ui/ScrollRect.h"
#include "timing/PunchTween.h"
#include "timing/ScrollTween.h"
#include "timing/SequenceCore.h"
#include "timing/TransformTween.h"
#include "timing/ValueTween.h"

namespace engine {

namespace {

using detail::TransformTween;
using Channel = TransformTween::Channel;

// Tries the two kinds of object that know their engine. Null means the target is neither, and
// callers must handle it.
Engine* engineOf(Object& target) {
  if (auto* c = dynamic_cast<Component*>(&target)) return &c->engine();
  if (auto* o = dynamic_cast<GameObject*>(&target)) return &o->engine();
  return nullptr;
}

// The system and the handle each hold a reference, so the core is copied into add and moved only
// afterwards. The handle stays usable after the system drops a finished tween.
TweenHandle start(Engine& engine, std::shared_ptr<detail::TweenCore> core) {
  engine.system<TweenSystem>().add(core);
  return TweenHandle(std::move(core));
}

TweenHandle transformTween(Transform& target, Channel channel, int axis, Vec3 to, float duration) {
  return start(target.engine(), std::make_shared<TransformTween>(target, channel, axis, to, duration));
}

// The zeros are fillers: a one-axis tween reads only the end value of its own axis. onAxis(1, 5)
// gives (0, 5, 0), yet x and z of the target are not driven to 0.
Vec3 onAxis(int axis, float value) {
  Vec3 v(0.0f);
  v[axis] = value;
  return v;
}

Engine* engineOrError(Object& target) {
  Engine* engine = engineOf(target);
  if (!engine) Log::error("Tween: the target is neither a game object nor a component");
  return engine;
}

// A target without an engine gives an empty handle, on which chained settings do nothing, so
// callers need no check of their own.
template <class T>
TweenHandle valueTween(Object& target, T from, T to, float duration, std::function<void(T)> setter) {
  Engine* engine = engineOrError(target);
  if (!engine) return {};
  return start(*engine,
               std::make_shared<detail::ValueTween<T>>(target, from, to, duration, std::move(setter)));
}

}  // namespace

TweenHandle Tween::localMoveX(Transform& target, float to, float duration) {
  return transformTween(target, Channel::LocalPosition, 0, onAxis(0, to), duration);
}
TweenHandle Tween::localMoveY(Transform& target, float to, float duration) {
  return transformTween(target, Channel::LocalPosition, 1, onAxis(1, to), duration);
}
TweenHandle Tween::localMoveZ(Transform& target, float to, float duration) {
  return transformTween(target, Channel::LocalPosition, 2, onAxis(2, to), duration);
}
TweenHandle Tween::localMove(Transform& target, Vec3 to, float duration) {
  return transformTween(target, Channel::LocalPosition, TransformTween::kAllAxes, to, duration);
}
// Start and end are both world positions, so a parent that moves meanwhile does not shift the
// path, as it would with localMove.
TweenHandle Tween::move(Transform& target, Vec3 toWorld, float duration) {
  return transformTween(target, Channel::Position, TransformTween::kAllAxes, toWorld, duration);
}
TweenHandle Tween::scaleX(Transform& target, float to, float duration) {
  return transformTween(target, Channel::LocalScale, 0, onAxis(0, to), duration);
}
TweenHandle Tween::scaleY(Transform& target, float to, float duration) {
  return transformTween(target, Channel::LocalScale, 1, onAxis(1, to), duration);
}
TweenHandle Tween::scaleZ(Transform& target, float to, float duration) {
  return transformTween(target, Channel::LocalScale, 2, onAxis(2, to), duration);
}
TweenHandle Tween::scale(Transform& target, Vec3 to, float duration) {
  return transformTween(target, Channel::LocalScale, TransformTween::kAllAxes, to, duration);
}
TweenHandle Tween::scale(Transform& target, float to, float duration) {
  return scale(target, Vec3(to), duration);
}

TweenHandle Tween::punchPosition(Transform& target, Vec3 punch, float duration, int vibrato,
                                 float elasticity) {
  return start(target.engine(),
               std::make_shared<detail::PunchTween>(target, punch, duration, vibrato, elasticity));
}

// One number travels in x of a vector, so the same PunchTween serves positions and plain values.
// An empty setter has to be tested inside the lambda, because the lambda wrapped around it does
// not itself count as empty.
TweenHandle Tween::punch(Object& target, float punch, float duration, int vibrato, float elasticity,
                         std::function<void(float)> setter) {
  Engine* engine = engineOrError(target);
  if (!engine) return {};
  auto offset = [setter = std::move(setter)](Vec3 v) {
    if (setter) setter(v.x);
  };
  return start(*engine, std::make_shared<detail::PunchTween>(target, Vec3(punch, 0.0f, 0.0f), duration,
                                                             vibrato, elasticity, std::move(offset)));
}

TweenHandle Tween::horizontalNormalizedPos(ScrollRect& target, float to, float duration) {
  return start(target.engine(), std::make_shared<detail::ScrollTween>(target, to, duration));
}

// The setter gets rounded values: from 10 to 20, eased progress 0.26 gives 12.6 and passes 13. The
// same number may come several runs in a row.
TweenHandle Tween::intTo(Object& target, int from, int to, float duration, std::function<void(int)> setter) {
  return valueTween<int>(target, from, to, duration, std::move(setter));
}

TweenHandle Tween::floatTo(Object& target, float from, float to, float duration,
                           std::function<void(float)> setter) {
  return valueTween<float>(target, from, to, duration, std::move(setter));
}

// A sequence has no target, so complete and kill by target do not find it; its handle does. It
// starts with length 0, and without a delay the system's next pass would finish it, so items must
// be added before then.
Sequence Tween::sequence(Engine& engine) {
  auto core = std::make_shared<detail::SequenceCore>();
  engine.system<TweenSystem>().add(core);
  return Sequence(std::move(core));
}

// Returns how many tweens were completed, 0 if there is no engine or system. Targets are compared
// by address: a tween made on a Transform is not found through its GameObject. Tweens inside a
// sequence are passed over.
int Tween::complete(Object& target, bool withCallbacks) {
  Engine* engine = engineOf(target);
  auto* system = engine ? engine->findSystem<TweenSystem>() : nullptr;
  return system ? system->complete(target, withCallbacks) : 0;
}

// With complete set, each tween first jumps to its end and runs its callbacks; otherwise
// onComplete is dropped without running.
int Tween::kill(Object& target, bool complete) {
  Engine* engine = engineOf(target);
  auto* system = engine ? engine->findSystem<TweenSystem>() : nullptr;
  return system ? system->kill(target, complete) : 0;
}

}  // namespace engine
