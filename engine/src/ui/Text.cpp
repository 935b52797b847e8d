/*
 * Lays out styled text in lines and emits one textured quad per visible glyph. Text supplies the
 * runs, Layout breaks them into lines and measures each, and populateMesh places the lines by
 * alignment. preferredSize uses the same Layout without drawing or wrapping, so measuring leaves
 * the atlas alone. Items point into the run list, which must outlive the lines.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "ui/FontLibrary.h"
#include "ui/Utf8.h"

namespace engine {

namespace {

struct Item {
  char32_t codepoint;
  const TextRun* run;
  float advance;
  // A copy, because the reference from FontLibrary::glyph holds only until the next call.
  Glyph glyph;
};

struct Line {
  std::vector<Item> items;
  float width = 0.0f;  // without trailing spaces
  float ascent = 0.0f, descent = 0.0f, height = 0.0f;
};

bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

class Layout {
 public:
  /// Measuring only (draw false) leaves the items' glyphs empty and the atlas as it was.
  Layout(FontLibrary& fonts, float lineSpacing, bool draw)
      : fonts_(fonts), lineSpacing_(lineSpacing), draw_(draw) {}

  std::vector<Line> run(const std::vector<TextRun>& runs, float baseSize, float maxWidth) {
    for (const TextRun& run : runs) {
      float scale = run.size / FontLibrary::kBaseSize;
      for (char32_t c : Utf8::decode(run.text)) {
        lastSize_ = run.size;
        lastBold_ = run.bold;
        if (c == U'\n') {
          finish();
          continue;
        }
        if (c == U'\r') continue;
        // A tab is drawn and measured as a space, but the item keeps the tab character.
        char32_t shown = c == U'\t' ? U' ' : c;
        if (draw_) {
          const Glyph& g = fonts_.glyph(shown, run.bold);
          add({c, &run, g.advance * scale, g}, maxWidth);
        } else {
          add({c, &run, fonts_.advance(shown, run.bold) * scale, Glyph{}}, maxWidth);
        }
      }
    }
    // Text ending in a newline gets no extra line after it, while empty text still yields one
    // line, measured at the base size.
    if (!current_.items.empty() || lines_.empty()) {
      if (lines_.empty() && current_.items.empty()) lastSize_ = baseSize;
      finish();
    }
    return std::move(lines_);
  }

 private:
  // At 10 units a character and a width of 100, the "d" of "hello world" would reach 110. The
  // break stands at item 6, so "worl" moves to a new line and "d" follows. With no break point the
  // line is cut at the current character. Spaces never trigger a wrap and may hang over the edge.
  void add(const Item& item, float maxWidth) {
    Line& line = current_;
    float used = advance(line.items, line.items.size());
    if (!isSpace(item.codepoint) && !line.items.empty() && used + item.advance > maxWidth) {
      if (breakBefore_ > 0) {
        std::vector<Item> rest(line.items.begin() + std::ptrdiff_t(breakBefore_), line.items.end());
        line.items.resize(breakBefore_);
        finish();
        for (const Item& i : rest) push(i);
      } else {
        finish();
      }
    }
    push(item);
  }

  // Also refills a new line after a wrap, so its break points are found afresh. Next to a CJK
  // character a line may break without a space.
  void push(const Item& item) {
    auto& items = current_.items;
    if (!items.empty()) {
      char32_t prev = items.back().codepoint;
      if (isSpace(prev) || isCjk(prev) || isCjk(item.codepoint)) breakBefore_ = items.size();
    }
    items.push_back(item);
  }

  static float advance(const std::vector<Item>& items, std::size_t count) {
    float w = 0.0f;
    for (std::size_t i = 0; i < count; ++i) w += items[i].advance;
    return w;
  }

  void finish() {
    Line& line = current_;
    std::size_t visible = line.items.size();
    while (visible > 0 && isSpace(line.items[visible - 1].codepoint)) --visible;
    line.width = advance(line.items, visible);
    for (const Item& i : line.items) measure(line, i.run->size, i.run->bold);
    // A blank line has no items, so it takes its height from the style last seen.
    if (line.items.empty()) measure(line, lastSize_, lastBold_);
    lines_.push_back(std::move(line));
    current_ = Line{};
    breakBefore_ = 0;
  }

  // The largest value wins, so one big run makes room for itself across the whole line.
  void measure(Line& line, float size, bool bold) {
    line.ascent = std::max(line.ascent, size * fonts_.ascent(bold));
    line.descent = std::max(line.descent, size * fonts_.descent(bold));
    line.height = std::max(line.height, size * fonts_.lineHeight(bold) * lineSpacing_);
  }

  FontLibrary& fonts_;
  float lineSpacing_;
  bool draw_;
  std::vector<Line> lines_;
  Line current_;
  std::size_t breakBefore_ = 0;
  float lastSize_ = 0.0f;
  bool lastBold_ = false;
};

// The values run row by row, three to a row: 5 is column 2 (right) and row 1 (middle).
int column(Text::Align a) {
  return static_cast<int>(a) % 3;
}
int row(Text::Align a) {
  return static_cast<int>(a) / 3;
}

}  // namespace

std::vector<TextRun> Text::runs() const {
  if (richText) return RichText::parse(text_, fontSize, color, bold);
  if (text_.empty()) return {};
  return {TextRun{.text = text_, .size = fontSize, .color = color, .bold = bold}};
}

Vec2 Text::preferredSize() {
  FontLibrary& fonts = engine().system<UISystem>().fonts();
  auto runList = runs();
  auto lines =
      Layout(fonts, lineSpacing, false).run(runList, fontSize, std::numeric_limits<float>::infinity());
  Vec2 size(0.0f);
  for (const Line& l : lines) {
    size.x = std::max(size.x, l.width);
    size.y += l.height;
  }
  return size;
}

void Text::populateMesh(std::vector<UIVertex>& triangles) {
  FontLibrary& fonts = engine().system<UISystem>().fonts();
  if (!fonts.available()) return;
  Rect r = rectTransform().rect();
  auto runList = runs();
  float maxWidth = wrap ? r.width : std::numeric_limits<float>::infinity();
  auto lines = Layout(fonts, lineSpacing, true).run(runList, fontSize, maxWidth);

  float total = 0.0f;
  for (const Line& l : lines) total += l.height;
  int vertical = row(alignment);
  // y points up and lines are placed downwards from here. In a rectangle from 0 to 100 with 40 of
  // text, the top is 100, 70 or 40.
  float top = vertical == 0 ? r.y + r.height : vertical == 1 ? r.y + 0.5f * (r.height + total) : r.y + total;

  const float atlasW = float(FontLibrary::kAtlasWidth);
  // Read only after layout, since laying out can add glyphs to the atlas, and the coordinates must
  // match its present height.
  const float atlasH = float(fonts.atlasHeight());
  float y = top;
  for (const Line& line : lines) {
    // Spare line height is split evenly above and below: height 24, ascent 18 and descent 4 leave
    // 2, so the baseline is 19 below the line's top.
    float baseline = y - line.ascent - 0.5f * (line.height - line.ascent - line.descent);
    int horizontal = column(alignment);
    float x = horizontal == 0   ? r.x
              : horizontal == 1 ? r.x + 0.5f * (r.width - line.width)
                                : r.x + r.width - line.width;
    for (const Item& item : line.items) {
      const Glyph& g = item.glyph;
      if (g.visible) {
        float scale = item.run->size / FontLibrary::kBaseSize;
        Rect quad{x + g.offset.x * scale, baseline + g.offset.y * scale, g.size.x * scale, g.size.y * scale};
        // The atlas stores its top row first, so the quad's lower edge takes the larger v.
        Vec2 uvMin(float(g.atlasX) / atlasW, float(g.atlasY + g.size.y) / atlasH);
        Vec2 uvMax(float(g.atlasX + g.size.x) / atlasW, float(g.atlasY) / atlasH);
        Color c = item.run->color;
        // A run in the component's own colour already carries its alpha. Others are multiplied by
        // it, so at alpha 0.5 an opaque red run also fades to 0.5.
        c.a *= item.run->color == color ? 1.0f : color.a;
        addPlainQuad(triangles, quad, uvMin, uvMax, c, kModeGlyph);
      }
      x += item.advance;
    }
    y -= line.height;
  }
}

}  // namespace engine
