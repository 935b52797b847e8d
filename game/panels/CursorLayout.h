#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Screen.h"

namespace game {

/// Where a screen-edge arrow may sit: as near as it can get to the spot it wants, whole inside an area
/// and clear of rectangles already taken (the HUD's, the arrows placed before it). All rectangles are
/// in one canvas's units.
class CursorLayout {
 public:
  /// `footprint` is what moves with the arrow (the arrow and its tag), relative to the arrow's centre;
  /// `gap` is kept between the footprint and every taken rectangle. Returns the arrow's centre; with no
  /// room left anywhere, the wanted spot held inside the area.
  static engine::Vec2 place(engine::Vec2 wanted, const engine::Rect& footprint, const engine::Rect& area,
                            const std::vector<engine::Rect>& taken, float gap);
  /// The smallest rectangle holding both.
  static engine::Rect bounds(const engine::Rect& a, const engine::Rect& b);
  static engine::Rect moved(const engine::Rect& r, engine::Vec2 by);
  static bool overlap(const engine::Rect& a, const engine::Rect& b);
};

}  // namespace game
