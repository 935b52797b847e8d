#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/timing/Routine.h"
#include "engine/timing/RoutineHandle.h"

namespace engine {

class Component;

/// Runs the routines and delayed calls of every component, in the routines phase, in start order.
/// The free functions startRoutine and invoke go through it; it is created on first use.
class RoutineSystem : public System {
 public:
  explicit RoutineSystem(Engine& engine) : System(engine) {}
  ~RoutineSystem() override;

  RoutineHandle start(Component& owner, Routine routine);
  void stopAll(Component& owner);
  void invoke(Component& owner, std::function<void()> call, float delaySeconds);
  void cancelInvokes(Component& owner);

  void routines() override;
  void shutdown() override;

  /// Routines still waiting to be resumed.
  std::size_t routineCount() const;
  std::size_t pendingCallCount() const;

 private:
  struct Entry {
    Routine::Handle handle;
    std::shared_ptr<detail::RoutineState> state;
  };
  struct Delayed {
    Ref<Component> owner;
    std::function<void()> call;
    double dueTime;
  };

  bool ready(const Routine::promise_type& p) const;
  void finish(Entry& e);
  void runRoutines();
  void runDelayed();

  std::vector<Entry> entries_;
  // Started or invoked while a pass runs: they join after it, so nothing runs twice in one frame.
  std::vector<Entry> newEntries_;
  std::vector<Delayed> delayed_;
  std::vector<Delayed> newDelayed_;
  bool running_ = false;
};

}  // namespace engine
