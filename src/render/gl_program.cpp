/*
 * Turns two GLSL bodies into one linked program. Build compiles the vertex stage, then the
 * fragment stage, through Compile, which gets the full text for the API from ShaderSource; InfoLog
 * supplies the driver's message when a step fails. A failed first Build deletes the objects it
 * made and leaves id_ at 0, so the destructor has nothing to delete.
 */
#include "render/gl_program.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // At least one zero byte, so an empty log (length 0) still has a terminator and reads as an
  // empty string.
  std::vector<char> log(size_t(std::max(length, 1)), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  return std::string(log.data());
}

GLuint Compile(GlApi api, ShaderStage stage, const char* body, std::string_view name, std::string* error) {
  const std::string source = ShaderSource(api, stage, body);
  const GLuint shader = glCreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  if (error)
    *error = std::string(name) + (stage == ShaderStage::Vertex ? " vertex" : " fragment") +
             " shader does not compile: " + InfoLog(shader, false);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(GlApi api, std::string_view name, const char* vertexBody, const char* fragmentBody,
                      std::string* error) {
  const GLuint vs = Compile(api, ShaderStage::Vertex, vertexBody, name, error);
  if (!vs) return false;
  const GLuint fs = Compile(api, ShaderStage::Fragment, fragmentBody, name, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // The linked program no longer needs the shader objects; while attached they are only marked for
  // deletion and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  if (error) *error = std::string(name) + " program does not link: " + InfoLog(id_, true);
  glDeleteProgram(id_);
  id_ = 0;
  return false;
}

}  // namespace platform
