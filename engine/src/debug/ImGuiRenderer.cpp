/*
 * Uploads ImGui's vertex and index lists and draws them with scissoring and alpha blending. GL
 * objects are built lazily for whichever context is current, and context_ remembers which one owns
 * them, so a changed context leads to a rebuild and a fresh atlas upload. prepare has to run
 * before the ImGui frame and draw after it, since the atlas texture's name travels through the
 * draw commands.
 */
#include "debug/ImGuiRenderer.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/Log.h"
#include "platform/GlContext.h"

namespace engine {

namespace {
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 0.0, 1.0);
}
)";

const char* kFragment = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";
}  // namespace

ImGuiRenderer::~ImGuiRenderer() {
  release();
}

bool ImGuiRenderer::ready() {
  if (context_ && context_ == GlContext::current()) return true;
  // Having no current context is not remembered, so a later call tries again; a failed shader
  // build is, which keeps the error from being logged repeatedly.
  if (failed_ || !GlContext::current()) return false;
  // A new context: whatever we had belongs to the old one and is gone with it.
  vao_ = vertices_ = indices_ = font_ = 0;
  std::string error;
  if (!program_.build(kVertex, kFragment, error)) {
    Log::error("inspector: " + error);
    failed_ = true;
    return false;
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vertices_);
  glGenBuffers(1, &indices_);
  // The vertex array records the index buffer binding and, for the attributes, the array buffer
  // bound when they are described, so both are bound before describeVertices. The colour's four
  // bytes are normalized, so 255 reaches the shader as 1.0.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  GlProgram::describeVertices(GLsizei(sizeof(ImDrawVert)),
                              {{0, 2, GL_FLOAT, GL_FALSE, offsetof(ImDrawVert, pos)},
                               {1, 2, GL_FLOAT, GL_FALSE, offsetof(ImDrawVert, uv)},
                               {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(ImDrawVert, col)}});
  glBindVertexArray(0);

  // The new context holds no atlas texture yet, so the next prepare must upload it.
  fontStale_ = true;
  context_ = GlContext::current();
  return true;
}

bool ImGuiRenderer::prepare() {
  if (!ready()) return false;
  if (fontStale_) uploadFont();
  return true;
}

void ImGuiRenderer::uploadFont() {
  if (font_) glDeleteTextures(1, &font_);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  glGenTextures(1, &font_);
  glBindTexture(GL_TEXTURE_2D, font_);
  // GL's default minification filter expects mipmaps; with only level 0 supplied, the texture
  // would be incomplete and would not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The rows are tightly packed: at alignment 8, a row 5 pixels wide (20 bytes) would be read as
  // 24 and skew the image.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::intptr_t(font_)));
  fontStale_ = false;
}

void ImGuiRenderer::draw(const ImDrawData& data, int frameHeight) {
  // This calls ready, not prepare, so a stale atlas is not uploaded here.
  if (data.CmdListsCount == 0 || !ready()) return;
  ImVec2 scale = data.FramebufferScale;
  // These edges map to clip space with the top at +1: for a display of 800 by 600 at the origin, y
  // 0 gives 1 and y 600 gives -1.
  float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  // ImGui lays out from the top-left; the frame target counts rows from the bottom.
  const float ortho[16] = {
      2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
      (t + b) / (b - t), 0, 1};
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so the target's coverage is kept: half-transparent over opaque
  // leaves alpha at 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.use();
  glUniformMatrix4fv(program_.uniform("uMatrix"), 1, GL_FALSE, ortho);
  glUniform1i(program_.uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  // The vertex array does not restore the array buffer binding, and the glBufferData calls below
  // write to whatever is bound.
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size) * GLsizeiptr(sizeof(ImDrawVert)),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.IdxBuffer.Size) * GLsizeiptr(sizeof(ImDrawIdx)),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        cmd.UserCallback(&list, &cmd);
        continue;
      }
      float x0 = (cmd.ClipRect.x - l) * scale.x, y0 = (cmd.ClipRect.y - t) * scale.y;
      float x1 = (cmd.ClipRect.z - l) * scale.x, y1 = (cmd.ClipRect.w - t) * scale.y;
      // An empty rectangle shows nothing, and a negative size would be a GL error.
      if (x1 <= x0 || y1 <= y0) continue;
      // GL wants the lower edge: with a frame 600 high, a clip from y 100 to 150 starts at row 450
      // and is 50 high.
      glScissor(GLint(x0), GLint(float(frameHeight) - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
      glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
      // Without a base-vertex draw (GLES 3.0 has none) ImGui keeps every list's offsets at zero.
      glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(std::size_t(cmd.IdxOffset) * sizeof(ImDrawIdx)));
    }
  }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

void ImGuiRenderer::release() {
  // Names are deleted only in the context that made them; in another one the same numbers could
  // belong to unrelated objects.
  if (context_ && context_ == GlContext::current()) {
    glDeleteVertexArrays(1, &vao_);
    GLuint buffers[] = {vertices_, indices_};
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &font_);
  }
  program_.release();
  vao_ = vertices_ = indices_ = font_ = 0;
  // Zero means nothing is built, so a repeated release skips the deletes and the next ready builds
  // again.
  context_ = 0;
}

}  // namespace engine
