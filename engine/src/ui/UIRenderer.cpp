/*
 * Draws UI triangles through one shader, gathering them on the CPU before they go to GL. begin()
 * records the GL state and sets its own, draw() turns vertices into screen pixels and collects
 * them in batch_, and end() sends the last batch and puts the state back. A batch holds one
 * texture and one clip, so flush() runs when either changes. The program, vertex array and buffer
 * bound by begin() must stay bound until end(), because flush() does not bind them again.
 */
#include "ui/UIRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/Gl.h"

#include "engine/core/Log.h"
#include "platform/GlContext.h"
#include "ui/FontLibrary.h"

namespace engine {

namespace {

// Positions arrive in pixels and are mapped to clip space from the lower left corner: x = 480 on a
// 1920 wide screen gives 480 / 1920 * 2 - 1 = -0.5.
const char* kVertexBody = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec2 aShapePosition;
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in vec4 aShape;
uniform vec2 uScreen;
out vec4 vColor;
out vec2 vUv;
out vec2 vShapePosition;
out vec2 vHalfSize;
out vec4 vShape;
void main() {
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vColor = aColor;
  vUv = aUv;
  vShapePosition = aShapePosition;
  vHalfSize = aHalfSize;
  vShape = aShape;
}
)";

// roundedBox gives a signed distance, negative inside: half size (50, 20), radius 10 and point
// (50, 0) give q = (10, -10) and 10 + 0 - 10 = 0, right on the edge. A border of 2 keeps the band
// from -2 to 0: at d = -1 the result stays -1, at d = -20 it becomes 18 and is cut. fwidth keeps
// edges about a pixel soft at whatever scale they are drawn.
const char* kFragmentBody = R"(
uniform sampler2D uTexture;
in vec4 vColor;
in vec2 vUv;
in vec2 vShapePosition;
in vec2 vHalfSize;
in vec4 vShape;  // corner radius, border width, softness, mode
out vec4 fragColor;

float roundedBox(vec2 p, vec2 halfSize, float radius) {
  vec2 q = abs(p) - halfSize + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
  vec4 color = vColor;
  if (vShape.w > 0.5) {
    float d = texture(uTexture, vUv).r - 0.502;
    float w = max(fwidth(d) * 0.75, 0.0001);
    color.a *= smoothstep(-w, w, d);
  } else {
    color *= texture(uTexture, vUv);
    if (vHalfSize.x > 0.0 && vHalfSize.y > 0.0 && (vShape.x > 0.0 || vShape.y > 0.0 || vShape.z > 0.0)) {
      float d = roundedBox(vShapePosition, vHalfSize, vShape.x);
      if (vShape.y > 0.0) d = max(d, -(d + vShape.y));
      float soft = max(vShape.z, fwidth(d));
      color.a *= 1.0 - smoothstep(-0.5 * soft, 0.5 * soft, d);
    }
  }
  if (color.a <= 0.0) discard;
  fragColor = color;
}
)";

// Clamps before the cast so a bright tint saturates instead of wrapping: 200 * 0.5 gives 100, 200
// * 1.5 gives 255.
std::uint8_t scaleByte(std::uint8_t v, float f) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(float(v) * f, 0.0f, 255.0f)));
}

}  // namespace

struct UIRenderer::Saved {
  // texture is the binding of unit 0, which need not be the unit named by activeTexture.
  GLint program, vao, arrayBuffer, texture, activeTexture;
  GLint viewport[4], scissorBox[4];
  GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha;
  GLboolean blend, depthTest, cullFace, scissorTest, depthMask;
};

UIRenderer::UIRenderer() : context_(GlContext::current()) {
  std::string error;
  // On failure the GL names stay 0, and while ok() is false begin(), draw() and end() leave GL
  // alone.
  if (!program_.build(kVertexBody, kFragmentBody, error)) {
    Log::error("ui: " + error);
    return;
  }
  screenUniform_ = program_.uniform("uScreen");
  textureUniform_ = program_.uniform("uTexture");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // Attribute pointers remember the buffer bound when they are set, so this bind has to come
  // before the layout is described. The indices there must match the shader's locations.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  GlProgram::describeVertices(sizeof(GpuVertex),
                              {{0, 2, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, x)},
                               {1, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(GpuVertex, rgba)},
                               {2, 2, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, u)},
                               {3, 2, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, shapeX)},
                               {4, 2, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, halfX)},
                               {5, 4, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, radius)}});
  glBindVertexArray(0);

  // Multiplying by a white texel changes nothing, so untextured shapes can use the same shader
  // path as images.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The texture has one level, and GL's default minifying filter expects mipmaps; without this it
  // would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

UIRenderer::~UIRenderer() {
  release();
}

void UIRenderer::release() {
  program_.release();
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (white_) glDeleteTextures(1, &white_);
  if (glyphs_) glDeleteTextures(1, &glyphs_);
  // Zeroes the names just deleted, so a second release() skips the glDelete calls, as does one
  // that follows abandon().
  abandon();
}

void UIRenderer::abandon() {
  program_.release();
  vao_ = vbo_ = white_ = glyphs_ = 0;
  saved_.reset();
}

unsigned UIRenderer::glyphTexture(FontLibrary& fonts) {
  if (!glyphs_) {
    glGenTextures(1, &glyphs_);
    glBindTexture(GL_TEXTURE_2D, glyphs_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // A changed version means new atlas content. The bind made here may differ from the batch's
  // texture, which is harmless to the batch because flush() binds its own.
  if (glyphVersion_ != fonts.atlasVersion()) {
    glBindTexture(GL_TEXTURE_2D, glyphs_);
    // Rows are one byte per pixel and tightly packed; GL's default alignment of 4 would expect
    // padding when the width is no multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // New storage is needed only when the height differs; otherwise the pixels are overwritten in
    // place.
    if (glyphHeight_ != fonts.atlasHeight()) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontLibrary::kAtlasWidth, fonts.atlasHeight(), 0, GL_RED,
                   GL_UNSIGNED_BYTE, fonts.atlas().data());
      glyphHeight_ = fonts.atlasHeight();
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontLibrary::kAtlasWidth, glyphHeight_, GL_RED,
                      GL_UNSIGNED_BYTE, fonts.atlas().data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glyphVersion_ = fonts.atlasVersion();
  }
  return glyphs_;
}

void UIRenderer::begin(int width, int height) {
  width_ = width;
  height_ = height;
  // Reset before the ok() test, so a failed shader reports 0 draw calls.
  drawCalls_ = 0;
  if (!ok()) return;
  if (!saved_) saved_ = std::make_unique<Saved>();
  Saved& s = *saved_;
#ifdef __EMSCRIPTEN__
  // Each query is a blocking round trip to the browser's GPU process that waits for the whole frame
  // drawn so far; the scene pass sets every state it needs anyway, so the page restores GL's defaults.
  s = Saved{};
  s.activeTexture = GL_TEXTURE0;
  s.viewport[2] = s.scissorBox[2] = width;
  s.viewport[3] = s.scissorBox[3] = height;
  s.blendSrcRgb = s.blendSrcAlpha = GL_ONE;
  s.blendDstRgb = s.blendDstAlpha = GL_ZERO;
  s.depthMask = GL_TRUE;
#else
  glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vao);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
  // Read before switching to unit 0, or the caller's active unit would be lost. The texture
  // binding is read after the switch because unit 0 is the one drawn with.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
  glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrcRgb);
  glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDstRgb);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSrcAlpha);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDstAlpha);
  s.blend = glIsEnabled(GL_BLEND);
  s.depthTest = glIsEnabled(GL_DEPTH_TEST);
  s.cullFace = glIsEnabled(GL_CULL_FACE);
  s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
#endif

  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: drawing alpha 0.5 over 1
  // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.use();
  glUniform2f(screenUniform_, float(width), float(height));
  glUniform1i(textureUniform_, 0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

void UIRenderer::draw(const std::vector<UIVertex>& triangles, const Mat4& toScreen, Color tint,
                      unsigned texture, std::optional<Rect> clip) {
  if (!ok() || triangles.size() < 3) return;
  // An empty clip shows nothing; leaving here also keeps the current batch unbroken.
  if (clip && (clip->width <= 0.0f || clip->height <= 0.0f)) return;
  // Replaced before the comparison, so batchTexture_ holds the real texture name.
  if (texture == 0) texture = white_;
  if (texture != batchTexture_ || clip != batchClip_) {
    // The waiting triangles belong to the old texture and clip, so they must go out before both
    // are overwritten.
    flush();
    batchTexture_ = texture;
    batchClip_ = clip;
  }
  // Drops an incomplete last triangle: 8 vertices give 8 - 2 = 6.
  std::size_t count = triangles.size() - triangles.size() % 3;
  for (std::size_t i = 0; i < count; ++i) {
    const UIVertex& v = triangles[i];
    // Transforming and tinting here lets graphics with different matrices and tints share a batch.
    // There is no division by w, so toScreen must be affine.
    Vec4 p = toScreen * Vec4(v.position, 1.0f);
    batch_.push_back(GpuVertex{
        .x = p.x,
        .y = p.y,
        .rgba = {scaleByte(v.color[0], tint.r), scaleByte(v.color[1], tint.g), scaleByte(v.color[2], tint.b),
                 scaleByte(v.color[3], tint.a)},
        .u = v.uv0.x,
        .v = v.uv0.y,
        .shapeX = v.uv1.x,
        .shapeY = v.uv1.y,
        .halfX = v.uv2.x,
        .halfY = v.uv2.y,
        .radius = v.tangent.x,
        .border = v.tangent.y,
        .softness = v.tangent.z,
        .mode = v.tangent.w,
    });
  }
}

void UIRenderer::flush() {
  if (batch_.empty()) return;
  if (batchClip_) {
    glEnable(GL_SCISSOR_TEST);
    const Rect& c = *batchClip_;
    // Rounds the edges rather than the size, so clips that touch still touch in pixels: x = 10.4
    // with width 10.2 gives edges 10 and 21, a width of 11.
    auto x0 = std::lround(c.x), y0 = std::lround(c.y);
    auto x1 = std::lround(c.x + c.width), y1 = std::lround(c.y + c.height);
    glScissor(GLint(x0), GLint(y0), GLsizei(std::max(0L, x1 - x0)), GLsizei(std::max(0L, y1 - y0)));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glBindTexture(GL_TEXTURE_2D, batchTexture_);
  // Gives the buffer fresh storage for each batch, so the driver need not wait for an earlier draw
  // still reading the old contents.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(GpuVertex)), batch_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
  ++drawCalls_;
  batch_.clear();
}

void UIRenderer::end() {
  if (!ok() || !saved_) return;
  // Must come before the restore, since the last batch still needs this renderer's program, buffer
  // and blending.
  flush();
  // draw() never compares with 0, so the next frame's first graphic starts a batch of its own.
  batchTexture_ = 0;
  batchClip_.reset();
  const Saved& s = *saved_;
  glUseProgram(GLuint(s.program));
  glBindVertexArray(GLuint(s.vao));
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(s.arrayBuffer));
  // Unit 0 is still active here, and that is where the saved texture belongs; restoring the active
  // unit first could bind it to another one.
  glBindTexture(GL_TEXTURE_2D, GLuint(s.texture));
  glActiveTexture(GLenum(s.activeTexture));
  glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
  glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
  glBlendFuncSeparate(GLenum(s.blendSrcRgb), GLenum(s.blendDstRgb), GLenum(s.blendSrcAlpha),
                      GLenum(s.blendDstAlpha));
  auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
  set(GL_BLEND, s.blend);
  set(GL_DEPTH_TEST, s.depthTest);
  set(GL_CULL_FACE, s.cullFace);
  set(GL_SCISSOR_TEST, s.scissorTest);
  glDepthMask(s.depthMask);
}

}  // namespace engine
