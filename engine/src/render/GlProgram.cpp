/*
 * Compiles and links a shader pair and ties the resulting program to the GL context it was made
 * in. build keeps its work in local handles until linking succeeds, then swaps the new program in.
 * valid and release compare the stored context with the current one, because an id means nothing
 * in another context.
 */
#include "render/GlProgram.h"

#include <vector>

#include "platform/GlContext.h"

namespace engine {

namespace {
GLuint compile(GLenum stage, const char* body, std::string& error) {
  GLuint s = glCreateShader(stage);
  // GL joins the two strings, so the header comes before the body without a copy being made.
  const char* parts[] = {GlContext::shaderHeader(), body};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  GLint len = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
  // The extra byte keeps the text terminated and data() usable even when the log length is 0.
  std::vector<char> log(std::size_t(len) + 1, '\0');
  glGetShaderInfoLog(s, len, nullptr, log.data());
  error = std::string(stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
  glDeleteShader(s);
  return 0;
}
}  // namespace

GlProgram::~GlProgram() {
  release();
}

bool GlProgram::valid() const {
  return id_ && context_ == GlContext::current();
}

void GlProgram::release() {
  // In another context the same number could name someone else's program, so it is not deleted
  // there.
  if (id_ && context_ == GlContext::current()) glDeleteProgram(id_);
  id_ = 0;
  context_ = 0;
}

void GlProgram::describeVertices(GLsizei stride, std::initializer_list<Input> inputs) {
  for (const Input& in : inputs) {
    glEnableVertexAttribArray(in.location);
    // GL takes the byte offset into the bound buffer as a pointer.
    glVertexAttribPointer(in.location, in.components, in.type, in.normalized, stride,
                          reinterpret_cast<const void*>(in.offset));
  }
}

bool GlProgram::build(const char* vertexBody, const char* fragmentBody, std::string& error) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexBody, error);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentBody, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The program holds the attached shaders; GL only marks them here and frees them along with it.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(std::size_t(len) + 1, '\0');
    glGetProgramInfoLog(p, len, nullptr, log.data());
    error = std::string("link: ") + log.data();
    glDeleteProgram(p);
    return false;
  }
  // Only now is the former program given up, so a failed rebuild leaves it usable.
  release();
  id_ = p;
  context_ = GlContext::current();
  return true;
}

}  // namespace engine
