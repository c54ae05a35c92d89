#pragma once
// A linked GLSL program and its uniform look-ups. Needs a current GL
// context for its whole life (create and destroy it on the render thread).
#include <epoxy/gl.h>

#include <string>
#include <string_view>

#include "render/shaders.h"

namespace platform {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles both stages for `api` and links them. False with `error` naming
  // `name`, the stage and the driver's log; the program is then unusable.
  bool Build(GlApi api, std::string_view name, const char* vertexBody, const char* fragmentBody, std::string* error);

  GLuint id() const { return id_; }
  void Use() const { glUseProgram(id_); }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }  // -1 when unused

 private:
  GLuint id_ = 0;
};

}  // namespace platform
