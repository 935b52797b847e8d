/*
 * Turns characters into distance-field glyphs packed in one growing atlas, and supplies the
 * measurements for laying out text. A request runs from glyph through metric to faceFor, which
 * tries the main face of that weight and then a fallback; render draws the result and place finds
 * it room. Answers are cached per character and weight, failures included, so the slow work is
 * done once. Measuring with advance draws nothing and takes no atlas space. atlasVersion_ rises
 * with each glyph drawn, which tells users of the pixels that they changed.
 */
#include "ui/FontLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include "engine/core/Log.h"

namespace engine {

// Must be destroyed after the faces: FT_Done_FreeType also frees faces still open, and closing one
// afterwards would touch freed memory.
struct FontLibrary::Library {
  FT_Library ft = nullptr;
  ~Library() {
    if (ft) FT_Done_FreeType(ft);
  }
};

struct FontLibrary::Face {
  FT_Face face = nullptr;
  std::string file;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

namespace {

#ifdef __EMSCRIPTEN__
// The page carries its two faces in its data file; there is no font directory to search.
std::string matchFontFile(const char* name, std::optional<char32_t> codepoint) {
  // A codepoint means a fallback search, which has no answer here; the empty name makes loadFace
  // return null.
  if (codepoint) return {};
  return std::strstr(name, "bold") ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf";
}
#else
// Starting fontconfig reads every configuration file and font cache: milliseconds, spent in the
// frame that measures the first label (a match's first coin popup, headless). The two faces are
// where the font package puts them, so it starts only for a fallback or when they are not there.
std::string packagedFace(const char* name) {
  const char* file = std::strstr(name, "bold") ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                               : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // The error_code form yields false for an unreadable path instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) ? file : std::string();
}

bool startFontconfig() {
  // A function static, so fontconfig starts once and a failure is logged once.
  static const bool started = [] {
    bool ok = FcInit();
    if (!ok) Log::error("text: fontconfig did not start");
    return ok;
  }();
  return started;
}

std::string matchFontFile(const char* name, std::optional<char32_t> codepoint) {
  if (!codepoint)
    if (std::string file = packagedFace(name); !file.empty()) return file;
  startFontconfig();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  if (!pattern) return {};
  if (codepoint) {
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, *codepoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    // The pattern holds its own reference to the set, so this one can be released.
    FcCharSetDestroy(chars);
  }
  // FcFontMatch expects both substitutions to have been made first.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // This is the nearest font, not surely one with the character, so fallbackFor checks again.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    // The path belongs to the match and has to be copied before the match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}
#endif

std::string hex(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace

FontLibrary::FontLibrary() : library_(std::make_unique<Library>()) {
  atlas_.assign(std::size_t(kAtlasWidth) * std::size_t(atlasHeight_), 0);
  if (FT_Init_FreeType(&library_->ft) != 0) {
    library_->ft = nullptr;
    Log::error("text: FreeType did not start; labels stay empty");
    return;
  }
  FT_Int spread = kSpread;
  // Set for both distance-field renderers before any glyph is drawn, so distances have the same
  // range whichever one runs.
  FT_Property_Set(library_->ft, "bsdf", "spread", &spread);
  FT_Property_Set(library_->ft, "sdf", "spread", &spread);
  regular_ = loadFace(matchFontFile("DejaVu Sans", std::nullopt));
  bold_ = loadFace(matchFontFile("DejaVu Sans:bold", std::nullopt));
  // Either weight stands in for the other, so afterwards both are set or both are null.
  if (!regular_) regular_ = bold_;
  if (!bold_) bold_ = regular_;
  if (!regular_) Log::error("text: no font found (install fonts-dejavu-core); labels stay empty");
}

FontLibrary::~FontLibrary() = default;

FontLibrary::Face* FontLibrary::loadFace(const std::string& file) {
  if (file.empty() || !library_->ft) return nullptr;
  if (auto it = facesByFile_.find(file); it != facesByFile_.end()) return it->second;
  auto face = std::make_unique<Face>();
  face->file = file;
  if (FT_New_Face(library_->ft, file.c_str(), 0, &face->face) != 0) {
    face->face = nullptr;
    Log::error("text: cannot open font " + file);
    // Remembering the failure keeps later characters from retrying the file and logging again.
    facesByFile_[file] = nullptr;
    return nullptr;
  }
  FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(kBaseSize));
  Face* raw = face.get();
  // faces_ owns the face; the maps and callers hold plain pointers to it.
  faces_.push_back(std::move(face));
  facesByFile_[file] = raw;
  return raw;
}

FontLibrary::Face* FontLibrary::fallbackFor(char32_t cp, bool bold) {
  auto key = std::make_pair(cp, bold);
  if (auto it = fallbacks_.find(key); it != fallbacks_.end()) return it->second;
  Face* face = loadFace(matchFontFile(bold ? "sans-serif:bold" : "sans-serif", cp));
  if (face && FT_Get_Char_Index(face->face, cp) == 0) face = nullptr;
  // Null is stored too, so a character no font has costs one search per weight.
  fallbacks_[key] = face;
  return face;
}

// index is set whenever a face is returned. Control characters stay with the main face and start
// no fallback search.
FontLibrary::Face* FontLibrary::faceFor(char32_t cp, bool bold, unsigned& index) {
  Face* primary = bold ? bold_ : regular_;
  if (!primary) return nullptr;
  index = FT_Get_Char_Index(primary->face, cp);
  if (index != 0 || cp < 0x20) return primary;
  if (Face* fallback = fallbackFor(cp, bold)) {
    index = FT_Get_Char_Index(fallback->face, cp);
    return fallback;
  }
  Log::info("text: no installed font has " + hex(cp) + "; showing the missing-glyph box");
  return primary;  // glyph 0, the font's missing-glyph box
}

namespace {
// Unhinted advances scale evenly with text size, and skipping embedded bitmaps leaves the outlines
// that render needs.
constexpr FT_Int32 kGlyphLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
}  // namespace

const FontLibrary::Metric& FontLibrary::metric(char32_t cp, bool bold) {
  auto key = std::make_pair(cp, bold);
  if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
  Metric m;
  m.face = faceFor(cp, bold, m.index);
  // The same load as the drawing's, so both give the same advance.
  if (m.face && cp >= 0x20 && FT_Load_Glyph(m.face->face, m.index, kGlyphLoadFlags) == 0)
    m.advance = float(m.face->face->glyph->advance.x) / 64.0f;
  return metrics_.emplace(key, m).first->second;
}

float FontLibrary::advance(char32_t cp, bool bold) {
  if (auto it = glyphs_.find(std::make_pair(cp, bold)); it != glyphs_.end()) return it->second.advance;
  return metric(cp, bold).advance;
}

const Glyph& FontLibrary::glyph(char32_t cp, bool bold) {
  auto key = std::make_pair(cp, bold);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  const Metric& m = metric(cp, bold);
  Glyph g = m.face && cp >= 0x20 ? render(*m.face, m.index) : Glyph{};
  return glyphs_.emplace(key, g).first->second;
}

// Each early return keeps the advance once it is known, so a glyph that cannot be drawn still
// takes up its width.
Glyph FontLibrary::render(Face& f, unsigned index) {
  Glyph g;
  if (FT_Load_Glyph(f.face, index, kGlyphLoadFlags) != 0) return g;
  FT_GlyphSlot slot = f.face->glyph;
  // FreeType gives advances in 64ths of a pixel: 1184 is 18.5.
  g.advance = float(slot->advance.x) / 64.0f;
  // A space ends here, with an advance but no outline.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return g;
  // Rendering to coverage first sends the distance field through FreeType's bitmap-based path, which
  // copes with the overlapping contours that the outline-based one trips over.
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) != 0)
    return g;
  const FT_Bitmap& bm = slot->bitmap;
  int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  if (w == 0 || h == 0) return g;
  if (!place(w, h, g.atlasX, g.atlasY)) return g;
  // Copied row by row, since the bitmap's pitch and the atlas width may both differ from w.
  for (int row = 0; row < h; ++row)
    std::memcpy(&atlas_[std::size_t(g.atlasY + row) * kAtlasWidth + std::size_t(g.atlasX)],
                bm.buffer + std::ptrdiff_t(row) * bm.pitch, std::size_t(w));
  ++atlasVersion_;
  // bitmap_top is the height of the top edge above the baseline, so subtracting h gives the bottom
  // edge: top 30 and height 40 give -10.
  g.offset = Vec2(float(slot->bitmap_left), float(slot->bitmap_top - h));
  g.size = Vec2(float(w), float(h));
  g.visible = true;
  return g;
}

// Fills shelves from left to right, each as high as its tallest glyph. After a shelf at y 0 with
// height 40, the next starts at 41, the gap keeping neighbours apart.
bool FontLibrary::place(int w, int h, int& x, int& y) {
  constexpr int kGap = 1;
  if (full_ || w > kAtlasWidth) return false;
  if (shelfX_ + w > kAtlasWidth) {
    shelfY_ += shelfHeight_ + kGap;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  while (shelfY_ + h > atlasHeight_) {
    if (atlasHeight_ >= kMaxAtlasHeight) {
      // Stays set, so the error is logged once and later glyphs are refused at once.
      full_ = true;
      Log::error("text: glyph atlas is full; new characters stay blank");
      return false;
    }
    // The width is fixed and rows are added at the end, so placed glyphs keep their pixel
    // positions; coordinates divided by the atlas height have to be worked out again.
    atlasHeight_ *= 2;
    atlas_.resize(std::size_t(kAtlasWidth) * std::size_t(atlasHeight_), 0);
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + kGap;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

// A fraction of the font size: 1800 of 2000 units per em is 0.9. The constant keeps layout working
// without a font.
float FontLibrary::ascent(bool bold) const {
  const Face* f = bold ? bold_ : regular_;
  return f ? float(f->face->ascender) / float(f->face->units_per_EM) : 0.93f;
}

// FreeType counts below the baseline as negative; the sign is turned so callers get a positive
// depth.
float FontLibrary::descent(bool bold) const {
  const Face* f = bold ? bold_ : regular_;
  return f ? -float(f->face->descender) / float(f->face->units_per_EM) : 0.24f;
}

float FontLibrary::lineHeight(bool bold) const {
  const Face* f = bold ? bold_ : regular_;
  return f ? float(f->face->height) / float(f->face->units_per_EM) : 1.16f;
}

}  // namespace engine
