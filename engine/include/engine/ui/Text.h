#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

/// A label in DejaVu Sans (bold by default), drawn from a distance-field glyph atlas so it stays sharp
/// at any size. UTF-8; a character that no installed font has shows as the font's missing-glyph box.
/// Lines wrap at spaces (and between CJK characters) to the rectangle's width; text that does not fit
/// in the height overflows it.
class Text : public Graphic {
 public:
  enum class Align {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };

  void setText(std::string utf8) { text_ = std::move(utf8); }
  const std::string& text() const { return text_; }

  /// Canvas units (the height of a line is about 1.16 times this).
  float fontSize = 40.0f;
  Align alignment = Align::MiddleCenter;
  bool bold = true;
  bool richText = true;
  bool wrap = true;
  float lineSpacing = 1.0f;

  /// The styled runs the text is laid out from (the whole text as one run without rich text).
  std::vector<TextRun> runs() const;
  /// Width of the widest line without wrapping, and the height of all lines, in canvas units.
  Vec2 preferredSize();

 protected:
  void populateMesh(std::vector<UIVertex>& triangles) override;

 private:
  std::string text_;
};

}  // namespace engine
