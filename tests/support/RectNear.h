#pragma once

#include <gtest/gtest.h>

#include "engine/platform/Screen.h"

namespace testing_support {

/// Every edge of a laid-out rect near where it belongs: layout runs in floats through anchors and canvas
/// scales, so exact equality would fail on rounding alone.
inline void expectRectNear(const engine::Rect& got, const engine::Rect& want, float tolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance) << "x";
  EXPECT_NEAR(got.y, want.y, tolerance) << "y";
  EXPECT_NEAR(got.width, want.width, tolerance) << "width";
  EXPECT_NEAR(got.height, want.height, tolerance) << "height";
}

}  // namespace testing_support
