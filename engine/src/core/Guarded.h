#pragma once

#include <exception>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine::detail {

/// Logs an exception that a game callback let out, naming where it came from.
inline void reportException(const std::string& where, const char* what) {
  Log::error("exception in " + where + ": " + what + "; the frame goes on");
}

/// Runs one callback into game code. An exception stops that callback only: it is logged with `where`
/// and the frame goes on, so one faulty handler never ends the game.
template <class F>
void guarded(const char* where, F&& call) noexcept {
  try {
    call();
  } catch (const std::exception& e) {
    reportException(where, e.what());
  } catch (...) {
    reportException(where, "an exception of unknown type");
  }
}

/// Names the object and the hook. Out of line, so the hooks' call sites (thousands of them in a copy's
/// activation) keep no room for the message in their frames.
[[gnu::noinline, gnu::cold]] inline void reportHookException(const Component& c, const char* hook,
                                                             const char* what) {
  reportException(c.gameObject().name() + "." + hook, what);
}

/// The same for a component's hook: the log names the object and the hook.
template <class F>
void guarded(const Component& c, const char* hook, F&& call) noexcept {
  try {
    call();
  } catch (const std::exception& e) {
    reportHookException(c, hook, e.what());
  } catch (...) {
    reportHookException(c, hook, "an exception of unknown type");
  }
}

}  // namespace engine::detail
