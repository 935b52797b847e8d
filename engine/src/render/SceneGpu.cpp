/*
 * Draws a finished FramePlan with OpenGL: instanced lit meshes first, then trails, pass by pass.
 * ready() builds the two programs and the shared buffers for the current context, and has to
 * succeed before draw(). One instance buffer is refilled per pass and shared by its batches; one
 * colour buffer serves trails and screen triangles. Drawing ends in neutralState(), so no blend,
 * depth or cull setting leaks to whoever draws next.
 */
#include "render/SceneGpu.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "platform/GlContext.h"
#include "render/MeshLibrary.h"

namespace engine {

namespace {

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProjection;
uniform vec2 uTextureScale;
out vec3 vNormal;
out vec2 vUv;
void main() {
  // The cofactor matrix turns normals like the inverse transpose, and stays finite when a scale is 0.
  mat3 m = mat3(aModel);
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vNormal = cofactor * aNormal;
  vUv = aUv * uTextureScale;
  gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

// A normal too short to normalize becomes +y, which avoids a division by zero. Back faces, seen on
// double-sided materials, flip the normal so that they are lit from their own side. uLit picks
// between the plain colour (0) and the lit one (1).
const char* kLitFragment = R"(
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uLit;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
void main() {
  vec4 base = uColor * texture(uTexture, vUv);
  float len = length(vNormal);
  vec3 n = len > 1e-8 ? vNormal / len : vec3(0.0, 1.0, 0.0);
  if (!gl_FrontFacing) n = -n;
  vec3 lit = base.rgb * (uAmbient + uSunColor * max(dot(n, uToSun), 0.0));
  fragColor = vec4(mix(base.rgb, lit, uLit), base.a);
}
)";

// Used with a camera matrix for trails and with a pixel projection for the overlay; only uMatrix
// differs.
const char* kColoredVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uMatrix;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const char* kColoredFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// For example, alpha 0.5 over an opaque pixel gives 0.5 + 1 * 0.5 = 1.
void blendOn() {
  glEnable(GL_BLEND);
  // Alpha adds up toward 1, so a translucent surface over the opaque scene leaves the frame opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

SceneGpu::~SceneGpu() {
  release();
}

// Deletes only when the context that owns the names is current; otherwise the same numbers could
// belong to another context's objects, so they are just forgotten. A second call does no harm, as
// context_ is 0 by then.
void SceneGpu::release() {
  if (context_ && context_ == GlContext::current()) {
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &colorBuffer_);
    glDeleteVertexArrays(1, &colorVao_);
  }
  instanceBuffer_ = colorBuffer_ = colorVao_ = 0;
  context_ = 0;
  lit_.release();
  colored_.release();
}

bool SceneGpu::ready() {
  std::uint64_t context = GlContext::current();
  if (context == 0) return false;
  if (context_ == context) return true;
  // Stops a failed shader build from being tried, and logged, again on every frame.
  if (failed_) return false;
  // Whatever these held belonged to an earlier context, so it is not deleted here.
  instanceBuffer_ = colorBuffer_ = colorVao_ = 0;
  std::string error;
  if (!lit_.build(kLitVertex, kLitFragment, error) ||
      !colored_.build(kColoredVertex, kColoredFragment, error)) {
    Log::error("renderer: " + error);
    failed_ = true;
    return false;
  }
  glGenBuffers(1, &instanceBuffer_);
  glGenVertexArrays(1, &colorVao_);
  glBindVertexArray(colorVao_);
  glGenBuffers(1, &colorBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, colorBuffer_);
  using V = FramePlan::ColorVertex;
  GlProgram::describeVertices(sizeof(V), {{0, 3, GL_FLOAT, GL_FALSE, offsetof(V, position)},
                                          {1, 4, GL_FLOAT, GL_FALSE, offsetof(V, color)}});
  glBindVertexArray(0);
  // Set last, so that only a complete setup counts as ready.
  context_ = context;
  return true;
}

void SceneGpu::neutralState() {
  glBindVertexArray(0);
  glUseProgram(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

int SceneGpu::draw(const FramePlan& plan, const LightingSettings& lighting, MeshLibrary& meshes) {
  int calls = 0;
  // Scissor and colour mask limit glClear as well as drawing, so both are reset before the first
  // clear.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Our world is left-handed (x right, y up, z forward), which mirrors the meshes' counter-clockwise
  // front faces into clockwise ones on screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDepthFunc(GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);
  if (plan.passCount() == 0) {
    // No camera: a black frame, not whatever the last one left.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  for (int p = 0; p < plan.passCount(); ++p) {
    const FramePlan::Pass& pass = plan.pass(p);
    // glClear leaves depth alone while depth writes are off, and a transparent batch or trail in
    // the previous pass turns them off.
    glDepthMask(GL_TRUE);
    Color bg = pass.background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    // Later cameras clear depth only, so they draw over the earlier picture without being hidden
    // by its depth.
    glClear(p == 0 ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);

    // Packs the instances of all batches end to end in draw order. The loop below must walk the
    // same order, since it finds each batch by counting the ones before it.
    staging_.clear();
    for (int i : pass.order) {
      const auto& inst = pass.batches[std::size_t(i)].instances;
      staging_.insert(staging_.end(), inst.begin(), inst.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging_.size() * sizeof(Mat4)), staging_.data(),
                 GL_STREAM_DRAW);

    lit_.use();
    glUniformMatrix4fv(lit_.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    // sunDirection is the way the light travels, and the shader wants the way back to the sun. It
    // must not be zero, which can't be normalized.
    glUniform3fv(lit_.uniform("uToSun"), 1, glm::value_ptr(-glm::normalize(lighting.sunDirection)));
    glUniform3f(lit_.uniform("uSunColor"), lighting.sunColor.r, lighting.sunColor.g, lighting.sunColor.b);
    glUniform3f(lit_.uniform("uAmbient"), lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
    glUniform1i(lit_.uniform("uTexture"), 0);
    GLint uColor = lit_.uniform("uColor"), uLit = lit_.uniform("uLit"),
          uScale = lit_.uniform("uTextureScale");

    // Index of the batch's first matrix in the buffer. With batches of 3 and 2 instances the
    // second starts at 3, or 192 bytes in, at 64 bytes a matrix.
    std::size_t first = 0;
    for (int i : pass.order) {
      const FramePlan::Batch& b = pass.batches[std::size_t(i)];
      const Material& m = *b.material;
      // Transparent surfaces are tested against depth but don't write it, so they can't hide what
      // is drawn after them.
      if (b.transparent) {
        blendOn();
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
      if (m.doubleSided())
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
      Color c = m.color();
      glUniform4f(uColor, c.r, c.g, c.b, c.a);
      glUniform1f(uLit, m.unlit() ? 0.0f : 1.0f);
      glUniform2f(uScale, m.textureScale().x, m.textureScale().y);
      // White leaves the material colour unchanged when multiplied in, so one shader serves
      // textured and plain materials.
      const auto& tex = m.mainTexture() ? m.mainTexture() : Texture2D::white();
      GLuint name = tex->nativeHandle();
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, name);

      // On first use gpu() builds the mesh and leaves no vertex array bound, so the bind has to
      // follow it.
      const MeshLibrary::GpuMesh& g = meshes.gpu(b.meshId, instanceBuffer_);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
      for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<void*>(first * sizeof(Mat4) + col * sizeof(Vec4)));
      glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                              GLsizei(b.instances.size()));
      first += b.instances.size();
      ++calls;
    }

    // Trails come after the batches so that they blend over them. They are seen from both sides,
    // hence no culling.
    if (!pass.trail.empty()) {
      blendOn();
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      drawColored(pass.trail, pass.viewProjection);
      ++calls;
    }
  }
  neutralState();
  return calls;
}

// Sets no blend, depth or cull state: the caller does that first. The buffer is replaced on each
// call.
void SceneGpu::drawColored(const std::vector<FramePlan::ColorVertex>& vertices, const Mat4& matrix) {
  colored_.use();
  glUniformMatrix4fv(colored_.uniform("uMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
  glBindVertexArray(colorVao_);
  glBindBuffer(GL_ARRAY_BUFFER, colorBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(FramePlan::ColorVertex)), vertices.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
}

// Coordinates are pixels with y down: at 800 by 600, (0, 0) is the top left corner and (800, 600)
// the bottom right.
void SceneGpu::drawScreenTriangles(const std::vector<FramePlan::ColorVertex>& vertices, int width,
                                   int height) {
  if (vertices.empty() || !ready()) return;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  blendOn();
  drawColored(vertices, glm::ortho(0.0f, float(width), float(height), 0.0f, -1.0f, 1.0f));
  neutralState();
}

}  // namespace engine
