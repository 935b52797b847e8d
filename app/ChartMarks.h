#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Graphic.h"

namespace app {

/// The timeline chart's lines, bars and dots as one graphic: rectangles in canvas units from the
/// graphic's pivot, each filled with its colour (a corner radius of half the side makes a dot).
class ChartMarks : public engine::Graphic {
 public:
  struct Mark {
    engine::Rect rect;
    engine::Color color;
    float cornerRadius = 0;
  };
  std::vector<Mark> marks;

  void add(engine::Rect rect, engine::Color color, float cornerRadius = 0) {
    marks.push_back({rect, color, cornerRadius});
  }

 protected:
  void populateMesh(std::vector<engine::UIVertex>& triangles) override;
};

}  // namespace app
