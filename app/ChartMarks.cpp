/*
 * Appends one quad per mark, in the order the marks were added.
 */
#include "app/ChartMarks.h"

namespace app {

void ChartMarks::populateMesh(std::vector<engine::UIVertex>& triangles) {
  for (const Mark& m : marks)
    addQuad(triangles, m.rect, {0, 0}, {1, 1}, m.color, Shape{.cornerRadius = m.cornerRadius});
}

}  // namespace app
