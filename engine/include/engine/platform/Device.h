#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/System.h"

namespace engine {

/// Device services: haptics. A vibration reaches a gamepad's rumble once openHaptics found one (desktop
/// windows), the browser's vibration in the web build, and is a log line everywhere (headless: only that).
class Device : public System {
 public:
  explicit Device(Engine& engine);
  ~Device() override;

  void vibrate(std::int64_t milliseconds);
  /// Every vibration asked for since start, in order (diagnostics and tests).
  const std::vector<std::int64_t>& vibrations() const { return vibrations_; }

  /// Looks for a gamepad that can rumble. False when there is none (vibrations stay log lines).
  bool openHaptics();
  bool hapticsOpen() const;

 private:
  struct Haptics;
  std::unique_ptr<Haptics> haptics_;
  std::vector<std::int64_t> vibrations_;
};

}  // namespace engine
