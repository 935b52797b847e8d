#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Screen.h"

namespace engine {

/// A phone or tablet the desktop build emulates: the screen size the game sees and its safe area.
struct DeviceProfile {
  std::string name{};
  int width = 0;
  int height = 0;
  Rect safeArea{};

  /// None for an unknown name.
  static const DeviceProfile* find(std::string_view name);
  /// "phone": what headless runs and tests see unless told otherwise.
  static const DeviceProfile& defaultProfile();
  static std::vector<std::string> names();

  /// Sets the screen's size, safe area and device name (the GPU flag is left alone).
  void applyTo(Screen& screen) const;
};

}  // namespace engine
