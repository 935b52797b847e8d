#include "game/panels/CursorLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// Every spot the layout may choose, tried one by one with nothing skipped: the nearest free one, ties
// going to the first in the layout's order (the held spot, the feet, then the crossings).
Vec2 plainPlace(Vec2 wanted, const Rect& f, const Rect& area, const std::vector<Rect>& taken, float gap) {
  const float slack = 1e-3f;
  Vec2 lo{area.x - f.x, area.y - f.y},
      hi{area.x + area.width - f.x - f.width, area.y + area.height - f.y - f.height};
  for (int a = 0; a < 2; ++a)
    if (lo[a] > hi[a]) lo[a] = hi[a] = (lo[a] + hi[a]) * 0.5f;
  Vec2 held = glm::clamp(wanted, lo, hi);
  std::vector<Rect> boxes;  // x, y as the low corner, width and height as the high one
  std::vector<float> xs{lo.x, hi.x}, ys{lo.y, hi.y};
  for (const Rect& t : taken) {
    Rect b{t.x - gap - f.x - f.width, t.y - gap - f.y - f.height, t.x + t.width + gap - f.x,
           t.y + t.height + gap - f.y};
    if (b.width <= lo.x || b.x >= hi.x || b.height <= lo.y || b.y >= hi.y) continue;
    boxes.push_back(b);
    xs.insert(xs.end(), {b.x, b.width});
    ys.insert(ys.end(), {b.y, b.height});
  }
  auto isFree = [&](Vec2 s) {
    if (s.x < lo.x - slack || s.x > hi.x + slack || s.y < lo.y - slack || s.y > hi.y + slack) return false;
    for (const Rect& b : boxes)
      if (s.x > b.x + slack && s.x < b.width - slack && s.y > b.y + slack && s.y < b.height - slack)
        return false;
    return true;
  };
  std::vector<Vec2> spots{held};
  for (float x : xs) spots.push_back({x, held.y});
  for (float y : ys) spots.push_back({held.x, y});
  for (float x : xs)
    for (float y : ys) spots.push_back({x, y});
  const Vec2* best = nullptr;
  float bestDistance = 0.0f;
  for (const Vec2& s : spots) {
    Vec2 d = s - wanted;
    float distance = d.x * d.x + d.y * d.y;
    if (isFree(s) && (!best || distance < bestDistance)) {
      best = &s;
      bestDistance = distance;
    }
  }
  return best ? *best : held;
}

TEST(CursorLayout, CrowdedScreensGiveTheSpotOfTryingEverySpot) {
  std::mt19937 random(20261224);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
  int moved = 0;
  for (int scene = 0; scene < 400; ++scene) {
    SCOPED_TRACE(scene);
    std::vector<Rect> taken;
    int count = int(random() % 12);
    for (int i = 0; i < count; ++i)
      taken.push_back({uniform(-600, 500), uniform(-1000, 900), uniform(60, 420), uniform(60, 420)});
    // An arrow alone or with its tag on one side.
    Rect footprint = random() % 2 ? kArrow : Rect{-45 - uniform(0, 140), -45 - uniform(0, 140), 230, 230};
    Vec2 wanted{uniform(-700, 700), uniform(-1100, 1100)};
    Vec2 got = CursorLayout::place(wanted, footprint, kArea, taken, 8);
    Vec2 want = plainPlace(wanted, footprint, kArea, taken, 8);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    moved += got !=
             glm::clamp(wanted, Vec2(kArea.x, kArea.y), Vec2(kArea.x + kArea.width, kArea.y + kArea.height));
  }
  // Most scenes are crowded enough that the arrow has to move.
  EXPECT_GT(moved, 200);
}

}  // namespace
