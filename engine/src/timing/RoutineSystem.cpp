/*
 * Runs coroutines and delayed calls on behalf of components. Awaiting stores in the routine's
 * promise what it waits for and the earliest frame to go on; routines() resumes those that are
 * ready, then makes the calls that are due. While it runs, new work goes to side lists that are
 * merged after the loops, and stopping or cancelling only marks entries, so the lists keep their
 * shape during iteration.
 */
#include "engine/timing/RoutineSystem.h"

#include <exception>
#include <string>

#include "core/Guarded.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Frame times are sums of float deltas; a wait of 0.5 s at 60 fps should end on frame 30, not 31.
constexpr double kRoutineTimeEpsilon = 1e-5;
}  // namespace

// Rethrowing recovers the exception's type for the log. Returning normally sends the coroutine to
// its final suspend point, so the exception does not escape through resume().
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::error("routine ended by an exception");
  }
}

void NextFrame::await_suspend(Routine::Handle routine) const noexcept {
  auto& p = routine.promise();
  p.wait = Routine::promise_type::Wait::Frame;
  // A routine started earlier in this frame would otherwise be resumed a second time by the same
  // frame's pass.
  p.resumeFrame = p.engine->time().frameCount() + 1;
}

void WaitSeconds::await_suspend(Routine::Handle routine) const noexcept {
  auto& p = routine.promise();
  p.wait = Routine::promise_type::Wait::Seconds;
  // Even a wait of zero seconds lasts until the next frame.
  p.resumeFrame = p.engine->time().frameCount() + 1;
  p.resumeTime = p.engine->time().time() + static_cast<double>(seconds);
}

void WaitUntil::await_suspend(Routine::Handle routine) noexcept {
  auto& p = routine.promise();
  p.wait = Routine::promise_type::Wait::Until;
  p.resumeFrame = p.engine->time().frameCount() + 1;
  p.until = std::move(predicate);
}

RoutineHandle startRoutine(Component& owner, Routine routine) {
  return owner.engine().system<RoutineSystem>().start(owner, std::move(routine));
}

void stopRoutines(Component& owner) {
  if (auto* s = owner.engine().findSystem<RoutineSystem>()) s->stopAll(owner);
}

void invoke(Component& owner, std::function<void()> call, float delaySeconds) {
  owner.engine().system<RoutineSystem>().invoke(owner, std::move(call), delaySeconds);
}

void cancelInvokes(Component& owner) {
  if (auto* s = owner.engine().findSystem<RoutineSystem>()) s->cancelInvokes(owner);
}

RoutineSystem::~RoutineSystem() {
  shutdown();
}

void RoutineSystem::shutdown() {
  // Moved out first: freeing a frame runs its locals' destructors, which may start or invoke more.
  while (!entries_.empty() || !newEntries_.empty() || !delayed_.empty() || !newDelayed_.empty()) {
    auto entries = std::move(entries_);
    auto newEntries = std::move(newEntries_);
    auto delayed = std::move(delayed_);
    auto newDelayed = std::move(newDelayed_);
    // A moved-from container is only guaranteed to be valid, so clearing it is what lets the loop
    // condition be relied on. Delayed calls are dropped without being made.
    entries_.clear();
    newEntries_.clear();
    delayed_.clear();
    newDelayed_.clear();
    for (Entry& e : entries) finish(e);
    for (Entry& e : newEntries) finish(e);
  }
}

RoutineHandle RoutineSystem::start(Component& owner, Routine routine) {
  auto state = std::make_shared<detail::RoutineState>(
      detail::RoutineState{.owner = Ref<Component>(owner), .deactivations = owner.deactivations()});
  // From here this function owns the coroutine frame: each path has to destroy it or store it in
  // an entry.
  Routine::Handle h = routine.release();
  if (!h) {
    state->done = true;
    return RoutineHandle(state);
  }
  if (!owner.gameObject().activeInHierarchy()) {
    Log::error("startRoutine: " + owner.gameObject().name() + " is inactive; the routine does not run");
    h.destroy();
    state->done = true;
    return RoutineHandle(state);
  }
  // Must be set before the first resume(), because the awaiters read the clock through it.
  h.promise().engine = &engine_;
  Entry e{h, state};
  h.resume();
  // The first stretch runs at once, up to the first wait, so a routine may be over before it
  // reaches a list.
  if (h.done() || state->ended()) {
    finish(e);
    return RoutineHandle(state);
  }
  (running_ ? newEntries_ : entries_).push_back(std::move(e));
  return RoutineHandle(state);
}

void RoutineSystem::stopAll(Component& owner) {
  // Frames are not destroyed here, since a routine may be stopping itself and a coroutine must be
  // suspended when it is destroyed. The next pass frees them.
  for (auto* list : {&entries_, &newEntries_})
    for (Entry& e : *list)
      if (e.state->owner.get() == &owner) e.state->stopRequested = true;
}

void RoutineSystem::invoke(Component& owner, std::function<void()> call, float delaySeconds) {
  if (!call) return;
  Delayed d{Ref<Component>(owner), std::move(call),
            engine_.time().time() + static_cast<double>(delaySeconds)};
  (running_ ? newDelayed_ : delayed_).push_back(std::move(d));
}

void RoutineSystem::cancelInvokes(Component& owner) {
  // An empty function marks the call as cancelled; runDelayed() skips it and erases it later.
  for (auto* list : {&delayed_, &newDelayed_})
    for (Delayed& d : *list)
      if (d.owner.get() == &owner) d.call = nullptr;
}

std::size_t RoutineSystem::routineCount() const {
  // Entries in newEntries_ still hold live handles, while entries_ can contain finished ones until
  // the pass erases them.
  std::size_t n = newEntries_.size();
  for (const Entry& e : entries_)
    if (e.handle) ++n;
  return n;
}

std::size_t RoutineSystem::pendingCallCount() const {
  std::size_t n = 0;
  for (auto* list : {&delayed_, &newDelayed_})
    for (const Delayed& d : *list)
      if (d.call && d.owner) ++n;
  return n;
}

bool RoutineSystem::ready(const Routine::promise_type& p) const {
  const Time& time = engine_.time();
  // The frame test comes before the kind of wait, so a predicate is not called in the frame that
  // set it.
  if (time.frameCount() < p.resumeFrame) return false;
  switch (p.wait) {
    case Routine::promise_type::Wait::Frame:
      return true;
    case Routine::promise_type::Wait::Seconds:
      return time.time() + kRoutineTimeEpsilon >= p.resumeTime;
    case Routine::promise_type::Wait::Until:
      return !p.until || p.until();
  }
  return true;
}

// The emptied handle both prevents a second destroy() and marks the entry for removal.
void RoutineSystem::finish(Entry& e) {
  if (e.handle) e.handle.destroy();
  e.handle = {};
  e.state->done = true;
}

void RoutineSystem::routines() {
  running_ = true;
  runRoutines();
  runDelayed();
  running_ = false;
}

void RoutineSystem::runRoutines() {
  // A resumed routine may start or stop others; new ones wait in newEntries_, stops are only flagged.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // This reference survives resume() because start() does not add to entries_ while running_ is
    // set.
    Entry& e = entries_[i];
    if (!e.handle) continue;
    if (e.state->ended()) {
      finish(e);
      continue;
    }
    if (!ready(e.handle.promise())) continue;
    // Cleared before resuming: the routine may store a new predicate at its next wait, which
    // clearing afterwards would erase.
    e.handle.promise().until = nullptr;
    e.handle.resume();
    if (e.handle.done() || e.state->ended()) finish(e);
  }
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
  for (Entry& e : newEntries_) entries_.push_back(std::move(e));
  newEntries_.clear();
}

void RoutineSystem::runDelayed() {
  double now = engine_.time().time();
  for (std::size_t i = 0; i < delayed_.size(); ++i) {
    Delayed& d = delayed_[i];
    if (!d.call) continue;
    if (!d.owner) {
      d.call = nullptr;
      continue;
    }
    if (now + kRoutineTimeEpsilon < d.dueTime) continue;
    // Moved to a local so that cancelInvokes(), called from inside the function, cannot destroy it
    // while it runs.
    auto call = std::move(d.call);
    d.call = nullptr;
    detail::guarded("a delayed call", call);
  }
  std::erase_if(delayed_, [](const Delayed& d) { return !d.call; });
  for (Delayed& d : newDelayed_) delayed_.push_back(std::move(d));
  newDelayed_.clear();
}

}  // namespace engine
