#pragma once

#include <string>
#include <vector>

#include "engine/platform/Screen.h"
#include "render/FramePlan.h"

namespace engine {

/// The frame overlay's text (frame time, draw calls, cubes) as triangles in screen pixels, with the
/// origin at the top-left, placed inside the safe area.
class StatsOverlay {
 public:
  /// One line per entry, in stb's built-in segment font scaled to the screen.
  static std::vector<FramePlan::ColorVertex> build(const std::vector<std::string>& lines, int screenWidth,
                                                   int screenHeight, Rect safeArea);
};

}  // namespace engine
