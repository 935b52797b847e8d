#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/System.h"

namespace engine {

/// Device services: haptics. Without a vibration motor (desktop, headless) a vibration is a log line.
class Device : public System {
 public:
  explicit Device(Engine& engine) : System(engine) {}

  void vibrate(std::int64_t milliseconds);
  /// Every vibration asked for since start, in order (diagnostics and tests).
  const std::vector<std::int64_t>& vibrations() const { return vibrations_; }

 private:
  std::vector<std::int64_t> vibrations_;
};

}  // namespace engine
