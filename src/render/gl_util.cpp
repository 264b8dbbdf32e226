/*
 * Wraps the GL objects the renderer shares: shader programs, textures, draw calls with counting,
 * and vertex attributes. A Program is given its sources by Define and compiled by the first Use,
 * which needs a current GL context; its uniform locations are then looked up once and cached.
 * Program and Texture own their GL names, with 0 meaning none, and delete them when destroyed.
 */
#include "render/gl_util.h"

#include <string_view>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace sg::render {
namespace {

// The shaders are written once, for desktop GLSL 3.30; WebGL 2 takes the same code as GLSL ES
// 3.00 once the version line is swapped and default precisions are given.
std::string ForThisGl(const char* src) {
#ifdef __EMSCRIPTEN__
  std::string_view s(src);
  constexpr std::string_view kDesktop = "#version 330 core";
  if (s.substr(0, kDesktop.size()) != kDesktop) return std::string(s);
  // GLSL ES gives fragment shaders no default precision for float or sampler2DShadow, so they
  // would not compile without these lines. The version must stay first, so the precisions follow
  // it.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
         "precision highp sampler2DShadow;\n" +
         std::string(s.substr(kDesktop.size()));
#else
  return src;
#endif
}

std::string ShaderLog(GLuint id, bool program) {
  GLint len = 0;
  if (program) glGetProgramiv(id, GL_INFO_LOG_LENGTH, &len);
  else glGetShaderiv(id, GL_INFO_LOG_LENGTH, &len);
  // The reported length counts the closing null. At least one zeroed char is kept, so an empty log
  // reads as an empty string.
  std::vector<char> buf(static_cast<std::size_t>(len > 1 ? len : 1));
  if (program) glGetProgramInfoLog(id, len, nullptr, buf.data());
  else glGetShaderInfoLog(id, len, nullptr, buf.data());
  return std::string(buf.data());
}

// On success the caller owns the shader and must delete it; on failure it is already deleted and
// the error carries its log.
Result<GLuint> Compile(GLenum stage, const char* src, const char* name) {
  GLuint s = glCreateShader(stage);
  const std::string text = ForThisGl(src);
  const char* p = text.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::string log = ShaderLog(s, false);
    glDeleteShader(s);
    return Error{std::string("shader ") + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + ": " + log};
  }
  return s;
}

}  // namespace

void DrawCounter::Arrays(GLenum mode, GLint first, GLsizei count) {
  // Empty draws are skipped before counting, so drawCalls holds only calls that reached GL.
  if (count <= 0) return;
  glDrawArrays(mode, first, count);
  ++drawCalls;
  if (mode == GL_TRIANGLES) triangles += count / 3;
}

void DrawCounter::ArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) {
  if (count <= 0 || instances <= 0) return;
  glDrawArraysInstanced(mode, first, count, instances);
  ++drawCalls;
  // Triangles are counted per instance: 6 vertices drawn 100 times add 200. Strips and fans count
  // as draw calls but add no triangles.
  if (mode == GL_TRIANGLES) triangles += static_cast<long>(count / 3) * instances;
}

void DrawCounter::ElementsInstanced(GLenum mode, GLsizei count, GLenum type, GLsizei instances) {
  if (count <= 0 || instances <= 0) return;
  // The null pointer is an offset of zero into the element buffer of the bound vertex array, so
  // one must be bound.
  glDrawElementsInstanced(mode, count, type, nullptr, instances);
  ++drawCalls;
  if (mode == GL_TRIANGLES) triangles += static_cast<long>(count / 3) * instances;
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

Result<void> Program::Build(const char* name, const char* vertex, const char* fragment) {
  auto vs = Compile(GL_VERTEX_SHADER, vertex, name);
  if (!vs) return Error{vs.error()};
  auto fs = Compile(GL_FRAGMENT_SHADER, fragment, name);
  if (!fs) {
    glDeleteShader(*vs);
    return Error{fs.error()};
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, *vs);
  glAttachShader(p, *fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it along with the program.
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::string log = ShaderLog(p, true);
    glDeleteProgram(p);
    return Error{std::string("shader ") + name + " (link): " + log};
  }
  // The old program is replaced only after the new one has linked, so a failed build leaves it
  // usable. Cached locations belong to the old link and must go with it.
  if (id_) glDeleteProgram(id_);
  id_ = p;
  locs_.clear();
  return {};
}

void Program::Define(const char* name, std::string vertex, std::string fragment) {
  name_ = name;
  vertex_ = std::move(vertex);
  fragment_ = std::move(fragment);
  // New sources get a fresh attempt after an earlier failure.
  failed_ = false;
}

bool Program::Use() {
  // Compiling is tried once: failed_ stops later calls from repeating the work and the log message
  // each frame. The sources are released whether or not it worked.
  if (!id_ && !failed_ && !vertex_.empty()) {
    if (auto r = Build(name_.c_str(), vertex_.c_str(), fragment_.c_str()); !r) {
      log::Error("{}", r.error());
      failed_ = true;
    }
    vertex_.clear();
    fragment_.clear();
  }
  glUseProgram(id_);
  return id_ != 0;
}

GLint Program::Loc(const char* uniform) {
  auto it = locs_.find(uniform);
  if (it != locs_.end()) return it->second;
  GLint l = glGetUniformLocation(id_, uniform);
  // A missing uniform is cached too, as -1, which GL ignores when a value is set.
  locs_.emplace(uniform, l);
  return l;
}

Texture::~Texture() {
  if (id_) glDeleteTextures(1, &id_);
}

Texture::Texture(Texture&& o) noexcept : id_(std::exchange(o.id_, 0)), w_(o.w_), h_(o.h_) {}

Texture& Texture::operator=(Texture&& o) noexcept {
  // Without this check, moving a texture onto itself would delete its name and then keep it.
  if (this != &o) {
    if (id_) glDeleteTextures(1, &id_);
    id_ = std::exchange(o.id_, 0);
    w_ = o.w_;
    h_ = o.h_;
  }
  return *this;
}

void Texture::Upload(int w, int h, const void* rgba, bool linear) {
  // The GL name survives later uploads, so code that holds the id sees the new image.
  if (!id_) glGenTextures(1, &id_);
  w_ = w;
  h_ = h;
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Only level 0 is uploaded, so the filter must not use mipmaps; GL's default minifying filter
  // would, leaving larger textures incomplete.
  GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Texture::Bind(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, id_);
}

// The pointer is recorded in the bound vertex array and refers to the bound GL_ARRAY_BUFFER, so
// both must be bound first. The offset is in bytes; a divisor of 0 advances per vertex, 1 per
// instance.
void FloatAttrib(GLuint index, int components, GLsizei stride, std::size_t offset, GLuint divisor) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(index, divisor);
}

}  // namespace sg::render
