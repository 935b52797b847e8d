#include "game/scene/GroundLogo.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Texture2D.h"

namespace game {

namespace {
using engine::Color;

// Five by seven cells per letter, top row first; only the letters of the name.
struct Letter {
  char c;
  const char* rows[7];
};
const Letter kLetters[] = {
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
};
constexpr int kCols = 5, kRows = 7;
constexpr std::string_view kLines[2] = {"CUBE", "SWARM"};
// Cells across the longest line (letters and the one-cell gaps between them) and down both lines.
constexpr int kWidestLine = 5 * kCols + 4;
constexpr int kLineGap = 2;
constexpr int kBlockRows = 2 * kRows + kLineGap;

bool filled(char c, int col, int row) {
  for (const Letter& l : kLetters)
    if (l.c == c) return l.rows[row][col] == '#';
  return false;
}

// Is the cell at (col, row) of the block, counted from its top-left, part of a letter?
bool cell(int col, int row) {
  int line = row < kRows ? 0 : row >= kRows + kLineGap ? 1 : -1;
  if (line < 0) return false;
  int r = line == 0 ? row : row - kRows - kLineGap;
  std::string_view text = kLines[line];
  int width = static_cast<int>(text.size()) * (kCols + 1) - 1;
  int c = col - (kWidestLine - width) / 2;
  if (c < 0 || c >= width || c % (kCols + 1) == kCols) return false;
  return filled(text[static_cast<std::size_t>(c / (kCols + 1))], c % (kCols + 1), r);
}

float coverage(float signedDistance, float pixel) {
  return std::clamp(0.5f - signedDistance / pixel, 0.0f, 1.0f);
}

// Distance to a square of half-size h with corners rounded by r (negative inside).
float roundedSquare(engine::Vec2 p, float h, float r) {
  engine::Vec2 q = glm::abs(p) - engine::Vec2(h - r);
  return glm::length(glm::max(q, engine::Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

Color over(Color top, Color under) {
  float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto ch = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), a};
}

// The letters' ink at a point of the view-aligned plane (face units, centre 0, +y away from the camera).
Color letters(engine::Vec2 p, float cellSize, float pixel) {
  const Color ink{1, 1, 1, 1};
  const Color shade{0.55f, 0.18f, 0.0f, 0.85f};
  // A shadow toward the camera and to the right gives each square a side: little cubes on the floor.
  const engine::Vec2 shadowOffset{0.18f * cellSize, -0.22f * cellSize};
  auto at = [&](engine::Vec2 q) {
    float col = q.x / cellSize + kWidestLine * 0.5f;
    float row = -q.y / cellSize + kBlockRows * 0.5f;
    int c = static_cast<int>(std::floor(col)), r = static_cast<int>(std::floor(row));
    if (c < 0 || c >= kWidestLine || r < 0 || r >= kBlockRows || !cell(c, r)) return 0.0f;
    engine::Vec2 local{(col - c - 0.5f) * cellSize, (row - r - 0.5f) * cellSize};
    return coverage(roundedSquare(local, 0.46f * cellSize, 0.12f * cellSize), pixel);
  };
  Color out{0, 0, 0, 0};
  float s = at(p - shadowOffset);
  if (s > 0) out = Color{shade.r, shade.g, shade.b, shade.a * s};
  float f = at(p);
  if (f > 0) out = over(Color{ink.r, ink.g, ink.b, ink.a * f}, out);
  return out;
}
}  // namespace

namespace {
engine::Bitmap paintLogo() {
  constexpr int kSize = GroundLogo::kSize;
  const Color plate{0.96f, 0.5f, 0.1f, 0.38f};
  const Color rim{1.0f, 0.5f, 0.08f, 0.85f};
  constexpr float kPixel = 1.0f / kSize;
  constexpr float kRimWidth = 0.035f, kRimInset = 0.05f;
  // The block's corners stay well inside the rim, whose inner side lies at |x| + |y| = 0.587.
  const float cellSize = 0.48f * 2.0f / (kWidestLine + kBlockRows);
  const float c45 = 0.70710678f;
  engine::Bitmap bmp(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The top face's u runs along the cube's +x and v along its -z; the cube is turned 45 degrees.
      float lx = (x + 0.5f) * kPixel - 0.5f, lz = 0.5f - (y + 0.5f) * kPixel;
      engine::Vec2 p{lx * c45 + lz * c45, -lx * c45 + lz * c45};
      // The face's own edges, as a distance inward; the rim is a band a little inside them.
      float edge = 0.5f - std::max(std::abs(lx), std::abs(lz));
      float band = std::abs(edge - kRimInset - kRimWidth * 0.5f) - kRimWidth * 0.5f;
      Color col = over(Color{rim.r, rim.g, rim.b, rim.a * coverage(band, kPixel)}, plate);
      col = over(letters(p, cellSize, kPixel), col);
      bmp.setPixel(x, y, col);
    }
  return bmp;
}
}  // namespace

// Painted on the first look: a headless run never pays for the quarter million pixels.
std::shared_ptr<engine::Texture2D> GroundLogo::build() {
  return engine::Texture2D::painted(kSize, kSize, paintLogo, {.filter = engine::FilterMode::Linear});
}

}  // namespace game
