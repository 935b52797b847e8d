#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace engine {

namespace detail {
struct RoutineState {
  Ref<Component> owner;
  std::uint32_t deactivations = 0;
  bool done = false;
  bool stopRequested = false;

  /// Stopped, or its owner has gone or stopped being active and enabled since the start.
  bool ended() const { return done || stopRequested || !owner || owner->deactivations() != deactivations; }
};
}  // namespace detail

/// A started routine. Copies share it; it may outlive the routine and the engine (then done() is true).
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state) : state_(std::move(state)) {}

  /// Finished, stopped, or ended with its owner. An empty handle is done.
  bool done() const { return !state_ || state_->ended(); }
  /// The routine is never resumed again; its frame is freed in the next routines phase.
  void stop() {
    if (state_) state_->stopRequested = true;
  }

 private:
  std::shared_ptr<detail::RoutineState> state_;
};

}  // namespace engine
