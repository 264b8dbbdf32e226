// Thin helpers over OpenGL 3.3 core: shader programs, owned buffers and textures, and the
// draw-call counter the frame statistics read.
#pragma once

#include "render/gl_api.h"

#include <string>
#include <unordered_map>

#include "platform/result.h"
#include "platform/vecmath.h"

namespace sg::render {

// Issues draw calls and counts them (the frame statistics read the count).
struct DrawCounter {
  int drawCalls = 0;
  long triangles = 0;
  void Arrays(GLenum mode, GLint first, GLsizei count);
  void ArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances);
  // Indexed, from the start of the bound element buffer.
  void ElementsInstanced(GLenum mode, GLsizei count, GLenum type, GLsizei instances);
};

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links; the message names the stage and the driver's log.
  Result<void> Build(const char* name, const char* vertex, const char* fragment);
  // Keeps the sources and compiles them when the program is first used: a software driver
  // spends most of the window's start-up compiling programs the first frame may not need.
  void Define(const char* name, std::string vertex, std::string fragment);
  // Binds the program, built first if it was only defined; false when the driver refused it
  // (logged once), and then nothing should be drawn with it.
  bool Use();
  GLint Loc(const char* uniform);
  void Set(const char* u, float v) { glUniform1f(Loc(u), v); }
  void Set(const char* u, int v) { glUniform1i(Loc(u), v); }
  void Set(const char* u, Vector2 v) { glUniform2f(Loc(u), v.x, v.y); }
  void Set(const char* u, Vector3 v) { glUniform3f(Loc(u), v.x, v.y, v.z); }
  void Set(const char* u, Color c) { glUniform4f(Loc(u), c.r, c.g, c.b, c.a); }
  void Set(const char* u, const Matrix4x4& m) { glUniformMatrix4fv(Loc(u), 1, GL_FALSE, m.data()); }
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locs_;
  std::string name_, vertex_, fragment_;  // a defined program not built yet
  bool failed_ = false;
};

// An RGBA8 texture owned by its holder.
class Texture {
 public:
  Texture() = default;
  ~Texture();
  Texture(Texture&& o) noexcept;
  Texture& operator=(Texture&& o) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  void Upload(int w, int h, const void* rgba, bool linear = true);
  void Bind(int unit = 0) const;
  GLuint id() const { return id_; }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  GLuint id_ = 0;
  int w_ = 0, h_ = 0;
};

// Vertex attribute layout helper: floats at an offset of a bound buffer.
void FloatAttrib(GLuint index, int components, GLsizei stride, std::size_t offset, GLuint divisor = 0);

}  // namespace sg::render
