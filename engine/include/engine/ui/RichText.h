#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// A stretch of text with one style.
struct TextRun {
  std::string text;
  float size = 0.0f;
  Color color;
  bool bold = false;
  bool operator==(const TextRun&) const = default;
};

/// The rich-text tags of a label: <size=N>...</size>, <color=#RRGGBB[AA]>...</color> and <b>...</b>,
/// nested. A tag that is not one of these, or is malformed, stays in the text as written.
class RichText {
 public:
  static std::vector<TextRun> parse(std::string_view text, float size, Color color, bool bold);
};

}  // namespace engine
