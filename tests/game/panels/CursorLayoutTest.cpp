#include "game/panels/CursorLayout.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Rect;
using engine::Vec2;
using game::CursorLayout;

namespace {

// A phone's canvas around its centre, a 90-unit arrow, a countdown plate at the top and a scoreboard
// to its right with a slot between the two too narrow for an arrow.
const Rect kArea{-540, -960, 1080, 1920};
const Rect kArrow{-45, -45, 90, 90};
const Rect kTimer{-165, 780, 330, 120};
const Rect kBoard{186, 500, 330, 400};

TEST(CursorLayout, ArrowGoesToTheNearestSpotClearOfWhatIsTakenAndInsideTheArea) {
  struct Case {
    const char* name;
    Vec2 wanted;
    Rect footprint;
    std::vector<Rect> taken;
    Vec2 want;
  };
  const Case cases[] = {
      {"free: stays", {300, -915}, kArrow, {kTimer, kBoard}, {300, -915}},
      {"under the countdown: just below it", {0, 915}, kArrow, {kTimer}, {0, 727}},
      {"near the countdown's end: beside it", {-150, 915}, kArrow, {kTimer}, {-218, 915}},
      {"in the narrow slot: below the countdown's corner, beside the board",
       {175, 915},
       kArrow,
       {kTimer, kBoard},
       {133, 727}},
      {"a tag above the arrow: held inside the area, the tag beside the countdown",
       {-100, 915},
       {-62, -45, 124, 195},
       {kTimer},
       {-235, 810}},
      {"outside the area: held inside", {900, 2000}, kArrow, {}, {495, 915}},
      {"beside an arrow placed before", {495, 10}, kArrow, {{450, -45, 90, 90}}, {495, 98}},
      {"no room anywhere: the wanted spot held inside", {0, 0}, kArrow, {{-600, -1000, 1200, 2000}}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec2 got = CursorLayout::place(c.wanted, c.footprint, kArea, c.taken, 8);
    EXPECT_NEAR(got.x, c.want.x, 1e-3f);
    EXPECT_NEAR(got.y, c.want.y, 1e-3f);
  }
}

}  // namespace
