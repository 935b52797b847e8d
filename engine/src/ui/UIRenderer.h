#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Screen.h"
#include "engine/ui/UIVertex.h"
#include "render/GlProgram.h"

namespace engine {

class FontLibrary;

/// The UI's own GL objects: one shader for shaped rectangles and distance-field glyphs, a streamed
/// vertex buffer, the white and glyph textures. Create, draw and destroy it only while the frame's GL
/// context is current. Consecutive graphics with the same texture and clip go out as one draw call.
class UIRenderer {
 public:
  UIRenderer();
  ~UIRenderer();
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  bool ok() const { return program_.id() != 0; }
  /// The GL context generation this was made in.
  std::uint64_t context() const { return context_; }

  /// Saves the GL state it changes; end() puts it back.
  void begin(int width, int height);
  /// texture 0 samples white.
  void draw(const std::vector<UIVertex>& triangles, const Mat4& toScreen, Color tint, unsigned texture,
            std::optional<Rect> clip);
  /// The glyph atlas, uploaded again when it has changed.
  unsigned glyphTexture(FontLibrary& fonts);
  void end();
  int drawCalls() const { return drawCalls_; }

  /// Forgets the GL objects without deleting them (their context is gone).
  void abandon();

 private:
  struct GpuVertex {
    float x, y;
    std::uint8_t rgba[4];
    float u, v;
    float shapeX, shapeY;
    float halfX, halfY;
    float radius, border, softness, mode;
  };
  void flush();
  void release();

  std::uint64_t context_ = 0;
  GlProgram program_;
  unsigned vao_ = 0, vbo_ = 0, white_ = 0, glyphs_ = 0;
  int screenUniform_ = -1, textureUniform_ = -1;
  std::uint64_t glyphVersion_ = 0;
  int glyphHeight_ = 0;
  int width_ = 0, height_ = 0;

  std::vector<GpuVertex> batch_;
  unsigned batchTexture_ = 0;
  std::optional<Rect> batchClip_;
  int drawCalls_ = 0;

  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace engine
