#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/timing/RoutineHandle.h"

namespace engine {

class Engine;

/// The return type of a routine: `Routine run() { ...; co_await nextFrame(); ... }`. It does nothing until
/// startRoutine takes it. A member routine keeps `this`: it is never resumed once its owner has gone, but
/// the destructors of its locals run when its frame is freed, so they must not touch the owner.
class Routine {
 public:
  struct promise_type {
    enum class Wait { Frame, Seconds, Until };

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    /// Logged; the routine ends there.
    void unhandled_exception();

    Engine* engine = nullptr;
    Wait wait = Wait::Frame;
    std::int64_t resumeFrame = 0;
    double resumeTime = 0.0;
    std::function<bool()> until;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  /// Hands the coroutine frame over (RoutineSystem).
  Handle release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

/// co_await nextFrame(): resumes in the next frame's routines phase, after the updates.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const noexcept;
  void await_resume() const noexcept {}
};

/// co_await seconds(s): resumes in the first routines phase at which s seconds of scaled frame time have
/// passed since the wait began (never in the same frame).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const noexcept;
  void await_resume() const noexcept {}
};

/// co_await waitUntil(pred): resumes in the first routines phase, from the next frame on, where pred holds.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) noexcept;
  void await_resume() const noexcept {}
};

inline NextFrame nextFrame() {
  return {};
}
inline WaitSeconds seconds(float s) {
  return {s};
}
inline WaitUntil waitUntil(std::function<bool()> predicate) {
  return {std::move(predicate)};
}

/// Runs the routine's first step at once (up to its first co_await), then in the routines phase. It ends,
/// its frame freed and never resumed, when owner is destroyed or stops being active and enabled. An owner
/// whose object is inactive cannot start one (logged; the routine never runs).
RoutineHandle startRoutine(Component& owner, Routine routine);
/// Stops every routine owned by owner.
void stopRoutines(Component& owner);

/// Calls call once delaySeconds of scaled frame time have passed, in the routines phase; dropped if owner
/// has been destroyed by then.
void invoke(Component& owner, std::function<void()> call, float delaySeconds);
/// Drops every pending delayed call of owner.
void cancelInvokes(Component& owner);

/// invoke(*this, &Spawner::spawn, 2.0f)
template <class C, class B>
requires std::is_base_of_v<Component, C> && std::is_base_of_v<B, C>
void invoke(C& component, void (B::*method)(), float delaySeconds) {
  Ref<C> target(component);
  invoke(
      static_cast<Component&>(component),
      [target, method] {
        if (C* c = target.get()) (c->*method)();
      },
      delaySeconds);
}

}  // namespace engine
