#pragma once

#include "platform/Gl.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace engine {

/// A linked vertex and fragment shader pair. The sources are the bodies only; the GLSL version line of
/// the live context goes in front, so one source serves GL 3.3 and GLES 3.0.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// False, with the compiler's log in error, when a stage does not compile or link.
  bool build(const char* vertexBody, const char* fragmentBody, std::string& error);
  void use() const { glUseProgram(id_); }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  GLuint id() const { return id_; }
  /// Made in the live context (a program from a context that has gone is not deleted, only dropped).
  bool valid() const;
  /// Deletes the program if its context is live; drops it either way.
  void release();

  /// One vertex input of a program (its `layout(location = N)`), `offset` bytes into each vertex.
  struct Input {
    GLuint location;
    GLint components;
    GLenum type;
    GLboolean normalized;
    std::size_t offset;
  };
  /// Enables the inputs on the bound vertex array and reads them from the bound array buffer, whose
  /// vertices are `stride` bytes apart.
  static void describeVertices(GLsizei stride, std::initializer_list<Input> inputs);

 private:
  GLuint id_ = 0;
  std::uint64_t context_ = 0;
};

}  // namespace engine
