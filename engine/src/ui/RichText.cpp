/*
 * Splits marked-up text into runs of one size, colour and weight. The parser walks the text once:
 * a recognised tag changes a style stack, and any other character joins the current run. Size,
 * colour and bold have separate stacks, so their tags may close in any order. Each stack starts
 * with the caller's value, which is never popped.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace engine {

namespace {

std::optional<float> parseSize(std::string_view v) {
  if (v.ends_with("px")) v.remove_suffix(2);
  // Plain decimal only, as from_chars reads it (no sign, space, hex or inf); strtof because the browser
  // build's library has no floating-point from_chars.
  if (v.empty() || !(std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '.') ||
      v.find_first_of("xXnN") != std::string_view::npos)
    return std::nullopt;
  // Copied because strtof needs a terminating zero, which a string_view does not promise. It must
  // read to the very end, so "24px" gives 24 but "24pt" is refused, as is a number too large for a
  // float.
  std::string text(v);
  char* end = nullptr;
  float out = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(out)) return std::nullopt;
  return out;
}

std::optional<Color> parseColor(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
  float channel[4] = {1, 1, 1, 1};
  // Reads two hex digits per channel: "#FF8000" gives 1, 128 / 255 and 0, with alpha left at 1 for
  // lack of a fourth pair.
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(v.data() + 1 + i, v.data() + 3 + i, value, 16);
    if (ec != std::errc() || end != v.data() + 3 + i) return std::nullopt;
    channel[i / 2] = float(value) / 255.0f;
  }
  return Color{channel[0], channel[1], channel[2], channel[3]};
}

class Parser {
 public:
  Parser(float size, Color color, bool bold) : sizes_{size}, colors_{color}, bolds_{bold} {}

  std::vector<TextRun> run(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == '<') {
        std::size_t close = text.find('>', i);
        if (close != std::string_view::npos && applyTag(text.substr(i + 1, close - i - 1))) {
          i = close + 1;
          continue;
        }
      }
      // A refused tag costs only its '<'; scanning resumes at the next character, so in "<x <b>"
      // the "<x " shows as text and the <b> still applies.
      append(text[i]);
      ++i;
    }
    return std::move(runs_);
  }

 private:
  bool applyTag(std::string_view tag) {
    if (tag.starts_with("size=")) {
      auto size = parseSize(tag.substr(5));
      if (!size) return false;
      sizes_.push_back(*size);
      return true;
    }
    if (tag.starts_with("color=")) {
      auto color = parseColor(tag.substr(6));
      if (!color) return false;
      colors_.push_back(*color);
      return true;
    }
    if (tag == "b") {
      bolds_.push_back(true);
      return true;
    }
    if (tag == "i" || tag == "/i") return true;  // no italic face; the tag is accepted and has no effect
    if (tag == "/size") return pop(sizes_);
    if (tag == "/color") return pop(colors_);
    if (tag == "/b") return pop(bolds_);
    return false;
  }

  template <class T>
  static bool pop(std::vector<T>& stack) {
    if (stack.size() <= 1) return false;  // a closing tag with nothing open shows as text
    stack.pop_back();
    return true;
  }

  void append(char c) {
    TextRun style{.text = {}, .size = sizes_.back(), .color = colors_.back(), .bold = bolds_.back()};
    // A run starts only when a character arrives in a new style, so "<b></b>" leaves no empty run
    // and does not split its neighbours.
    if (runs_.empty() || runs_.back().size != style.size || !(runs_.back().color == style.color) ||
        runs_.back().bold != style.bold)
      runs_.push_back(style);
    runs_.back().text.push_back(c);
  }

  std::vector<float> sizes_;
  std::vector<Color> colors_;
  std::vector<bool> bolds_;
  std::vector<TextRun> runs_;
};

}  // namespace

std::vector<TextRun> RichText::parse(std::string_view text, float size, Color color, bool bold) {
  return Parser(size, color, bold).run(text);
}

}  // namespace engine
