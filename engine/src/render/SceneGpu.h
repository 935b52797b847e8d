#pragma once

#include "platform/Gl.h"

#include <cstdint>
#include <vector>

#include "render/FramePlan.h"
#include "render/GlProgram.h"

namespace engine {

class MeshLibrary;
struct LightingSettings;

/// Replays a FramePlan with GL into the bound framebuffer: the programs and streaming buffers of the
/// live context.
class SceneGpu {
 public:
  SceneGpu() = default;
  ~SceneGpu();
  SceneGpu(const SceneGpu&) = delete;
  SceneGpu& operator=(const SceneGpu&) = delete;

  /// Builds what the live context needs; false (logged once) when the shaders do not build.
  bool ready();
  /// Every pass of the plan; returns the draw calls issued. Leaves depth test, blending and face
  /// culling off and no program bound, for whoever draws next.
  int draw(const FramePlan& plan, const LightingSettings& lighting, MeshLibrary& meshes);
  /// Triangles in pixels (origin top-left), blended over the frame.
  void drawScreenTriangles(const std::vector<FramePlan::ColorVertex>& vertices, int width, int height);
  /// Deletes the GL objects (the context is current).
  void release();

 private:
  void drawColored(const std::vector<FramePlan::ColorVertex>& vertices, const Mat4& matrix);
  void neutralState();

  GlProgram lit_;
  GlProgram colored_;
  GLuint instanceBuffer_ = 0;
  GLuint colorVao_ = 0;
  GLuint colorBuffer_ = 0;
  std::uint64_t context_ = 0;
  bool failed_ = false;
  std::vector<Mat4> staging_;
};

}  // namespace engine
