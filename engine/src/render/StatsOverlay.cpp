/*
 * Turns lines of text into coloured triangles: one translucent panel sized to the widest line,
 * then the glyphs, so that drawing in order puts the text over the panel. Each line is laid out
 * unscaled by stb in a scratch buffer, then scaled and shifted into place.
 */
#include "render/StatsOverlay.h"

#include <algorithm>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
void quad(std::vector<FramePlan::ColorVertex>& out, Vec2 a, Vec2 b, Vec4 color) {
  const Vec3 p00(a.x, a.y, 0), p10(b.x, a.y, 0), p11(b.x, b.y, 0), p01(a.x, b.y, 0);
  for (Vec3 p : {p00, p10, p11, p00, p11, p01}) out.push_back({p, color});
}
}  // namespace

std::vector<FramePlan::ColorVertex> StatsOverlay::build(const std::vector<std::string>& lines,
                                                        int screenWidth, int screenHeight, Rect safeArea) {
  // stb's font is about 7 px high; scale it to stay readable on a phone-sized frame.
  float scale = std::max(1.0f, float(std::min(screenWidth, screenHeight)) / 360.0f);
  const float lineHeight = 12.0f, margin = 6.0f;
  // The y axis flips here: on a 1000 px high screen, a safe area with y 50 and height 900 starts
  // 1000 - 950 = 50 px from the top.
  Vec2 origin(safeArea.x + margin * scale,
              float(screenHeight) - (safeArea.y + safeArea.height) + margin * scale);

  float widest = 0;
  for (const std::string& line : lines)
    widest = std::max(widest, float(stb_easy_font_width(const_cast<char*>(line.c_str()))));
  std::vector<FramePlan::ColorVertex> out;
  quad(out, origin - Vec2(4.0f * scale),
       origin + Vec2(widest + 4.0f, lineHeight * float(lines.size())) * scale, {0.0f, 0.0f, 0.0f, 0.55f});

  // stb_easy_font emits quads of four 16-byte vertices (x, y, z floats and RGBA bytes).
  std::vector<char> buffer(std::size_t(64) * 1024);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    unsigned char white[4] = {255, 255, 255, 255};
    // Each line overwrites the buffer, so its quads must be copied out before the next one.
    int quads = stb_easy_font_print(0, 0, const_cast<char*>(lines[i].c_str()), white, buffer.data(),
                                    int(buffer.size()));
    Vec2 lineOrigin = origin + Vec2(0.0f, lineHeight * float(i) * scale);
    for (std::size_t q = 0; q < std::size_t(std::max(quads, 0)); ++q) {
      // A quad takes 4 * 16 = 64 bytes; vertex 2, at byte 32, is the corner opposite vertex 0, so
      // the two define the rectangle.
      const float* v0 = reinterpret_cast<const float*>(buffer.data() + q * 64);
      const float* v2 = reinterpret_cast<const float*>(buffer.data() + q * 64 + 32);
      quad(out, lineOrigin + Vec2(v0[0], v0[1]) * scale, lineOrigin + Vec2(v2[0], v2[1]) * scale,
           {1, 1, 1, 1});
    }
  }
  return out;
}

}  // namespace engine
