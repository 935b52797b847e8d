#pragma once

#include <epoxy/gl.h>

#include <cstdint>

#include "render/GlProgram.h"

struct ImDrawData;

namespace engine {

/// Draws Dear ImGui's triangle lists with our GL context into the bound frame target: one program, one
/// streaming vertex and index buffer, the font atlas as a texture.
class ImGuiRenderer {
 public:
  ImGuiRenderer() = default;
  ~ImGuiRenderer();
  ImGuiRenderer(const ImGuiRenderer&) = delete;
  ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

  /// Builds the GL objects of the live context and uploads the current ImGui context's font atlas;
  /// false (logged once) when the shaders do not build.
  bool ready();
  /// ready(), and the current font atlas uploaded: call before ImGui's frame, whose draw commands
  /// name the atlas texture.
  bool prepare();
  /// frameHeight is the target's height in pixels, for the scissor rectangles (GL counts from the
  /// bottom). Leaves blending and the scissor test off and nothing bound.
  void draw(const ImDrawData& data, int frameHeight);
  /// The atlas was rebuilt: upload it again before the next draw.
  void fontChanged() { fontStale_ = true; }
  /// Deletes the GL objects (the context is current).
  void release();

 private:
  void uploadFont();

  GlProgram program_;
  GLuint vao_ = 0, vertices_ = 0, indices_ = 0, font_ = 0;
  std::uint64_t context_ = 0;
  bool failed_ = false;
  bool fontStale_ = true;
};

}  // namespace engine
