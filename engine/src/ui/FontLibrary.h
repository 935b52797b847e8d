#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// One glyph's placement at the base size, in pixels of that size.
struct Glyph {
  float advance = 0.0f;
  /// Lower-left corner of the bitmap from the pen on the baseline (distance-field padding included).
  Vec2 offset{0.0f};
  Vec2 size{0.0f};
  /// The bitmap's place in the atlas, in atlas pixels, top row first.
  int atlasX = 0, atlasY = 0;
  bool visible = false;
};

/// DejaVu Sans (regular and bold, where the font package puts them, else found through fontconfig),
/// fallback fonts for characters it lacks, and
/// one distance-field atlas of every glyph asked for so far. CPU only; the drawing uploads the atlas.
class FontLibrary {
 public:
  static constexpr float kBaseSize = 48.0f;
  /// Distance-field reach in base pixels on each side of an outline.
  static constexpr int kSpread = 6;
  static constexpr int kAtlasWidth = 2048;
  static constexpr int kMaxAtlasHeight = 2048;

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// A font was found; without one every glyph is empty and has no width.
  bool available() const { return !faces_.empty(); }

  /// Valid until the next call (the table may grow).
  const Glyph& glyph(char32_t codepoint, bool bold);
  /// The glyph's advance, without drawing it into the atlas when it is not there yet: measuring a
  /// label (headless, or before it is shown) costs no distance field.
  float advance(char32_t codepoint, bool bold);

  /// Per unit of font size.
  float ascent(bool bold) const;
  float descent(bool bold) const;
  float lineHeight(bool bold) const;

  const std::vector<std::uint8_t>& atlas() const { return atlas_; }
  int atlasHeight() const { return atlasHeight_; }
  /// Bumped whenever the atlas pixels change.
  std::uint64_t atlasVersion() const { return atlasVersion_; }

 private:
  struct Face;
  Face* loadFace(const std::string& file);
  Face* faceFor(char32_t codepoint, bool bold, unsigned& glyphIndex);
  Face* fallbackFor(char32_t codepoint, bool bold);
  struct Metric {
    Face* face = nullptr;
    unsigned index = 0;
    float advance = 0.0f;
  };
  /// Which face draws a character, looked up (and a missing one logged) once.
  const Metric& metric(char32_t codepoint, bool bold);
  Glyph render(Face& face, unsigned glyphIndex);
  bool place(int width, int height, int& x, int& y);

  struct Library;
  std::unique_ptr<Library> library_;
  std::vector<std::unique_ptr<Face>> faces_;
  Face* regular_ = nullptr;
  Face* bold_ = nullptr;
  std::map<std::string, Face*> facesByFile_;
  std::map<std::pair<char32_t, bool>, Face*> fallbacks_;
  std::map<std::pair<char32_t, bool>, Metric> metrics_;
  std::map<std::pair<char32_t, bool>, Glyph> glyphs_;

  std::vector<std::uint8_t> atlas_;
  int atlasHeight_ = 256;
  std::uint64_t atlasVersion_ = 1;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool full_ = false;
};

}  // namespace engine
