#include "game/panels/CursorLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game {

namespace {
using engine::Rect;
using engine::Vec2;

// Spots on a blocked rectangle's edge must count as free despite rounding.
constexpr float kSlack = 1e-3f;

struct Box {
  Vec2 lo, hi;
  bool holdsInside(Vec2 p) const {
    return p.x > lo.x + kSlack && p.x < hi.x - kSlack && p.y > lo.y + kSlack && p.y < hi.y - kSlack;
  }
};

// What place() works in, kept from call to call: it runs for every shown arrow every frame.
struct PlaceScratch {
  std::vector<Box> blocked;
  std::vector<float> xs, ys;
};

PlaceScratch& placeScratch() {
  thread_local PlaceScratch s;
  return s;
}
}  // namespace

Rect CursorLayout::bounds(const Rect& a, const Rect& b) {
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect CursorLayout::moved(const Rect& r, Vec2 by) {
  return {r.x + by.x, r.y + by.y, r.width, r.height};
}

bool CursorLayout::overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The centres left free form the area's inner box minus one open box per taken rectangle (the taken
// rectangle grown by the footprint). The nearest free centre is the wanted spot itself, the foot of
// the wanted spot on one of the boxes' edge lines, or a crossing of two such lines; with a handful of
// boxes, trying them all nearest-first is cheaper than anything clever.
Vec2 CursorLayout::place(Vec2 wanted, const Rect& footprint, const Rect& area, const std::vector<Rect>& taken,
                         float gap) {
  Box inner{{area.x - footprint.x, area.y - footprint.y},
            {area.x + area.width - footprint.x - footprint.width,
             area.y + area.height - footprint.y - footprint.height}};
  // A footprint wider than the area keeps to the area's middle on that axis.
  for (int axis = 0; axis < 2; ++axis)
    if (inner.lo[axis] > inner.hi[axis])
      inner.lo[axis] = inner.hi[axis] = (inner.lo[axis] + inner.hi[axis]) * 0.5f;
  Vec2 held = glm::clamp(wanted, inner.lo, inner.hi);

  PlaceScratch& work = placeScratch();
  std::vector<Box>& blocked = work.blocked;
  std::vector<float>& xs = work.xs;
  std::vector<float>& ys = work.ys;
  blocked.clear();
  xs.assign({inner.lo.x, inner.hi.x});
  ys.assign({inner.lo.y, inner.hi.y});
  for (const Rect& t : taken) {
    Box b{{t.x - gap - footprint.x - footprint.width, t.y - gap - footprint.y - footprint.height},
          {t.x + t.width + gap - footprint.x, t.y + t.height + gap - footprint.y}};
    if (b.hi.x <= inner.lo.x || b.lo.x >= inner.hi.x || b.hi.y <= inner.lo.y || b.lo.y >= inner.hi.y)
      continue;
    blocked.push_back(b);
    xs.push_back(b.lo.x);
    xs.push_back(b.hi.x);
    ys.push_back(b.lo.y);
    ys.push_back(b.hi.y);
  }

  // The nearest free spot, ties going to the one named first: the held spot, the feet, the crossings.
  auto isFree = [&](Vec2 s) {
    if (s.x < inner.lo.x - kSlack || s.x > inner.hi.x + kSlack || s.y < inner.lo.y - kSlack ||
        s.y > inner.hi.y + kSlack)
      return false;
    return std::none_of(blocked.begin(), blocked.end(), [&](const Box& b) { return b.holdsInside(s); });
  };
  // The held spot is the nearest point of the whole inner box, so when it is free nothing can beat it.
  if (isFree(held)) return held;
  bool found = false;
  Vec2 best = held;
  float bestDistance = 0.0f;
  auto consider = [&](Vec2 s) {
    Vec2 d = s - wanted;
    float distance = glm::dot(d, d);
    if (found && !(distance < bestDistance)) return;
    if (!isFree(s)) return;
    found = true;
    best = s;
    bestDistance = distance;
  };
  for (float x : xs) consider({x, held.y});
  for (float y : ys) consider({held.x, y});
  for (float x : xs) {
    // A crossing is at least as far as its column; a column no nearer than the best holds nothing better.
    float dx = x - wanted.x;
    if (found && !(dx * dx < bestDistance)) continue;
    for (float y : ys) consider({x, y});
  }
  return best;
}

}  // namespace game
