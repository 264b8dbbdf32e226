/*
 * Triangles gather in a CPU-side list and reach the GPU in one draw when the texture or blend mode
 * changes or the caller flushes. Init must run first, since it makes the buffer, the vertex layout
 * and the white texture. A pass then goes through Begin, a mix of state setters and shapes, and a
 * last Flush, without which the remaining triangles are not drawn.
 */
#include "render/batch.h"

#include <cstddef>

namespace sg::render {
namespace {

// View space looks down negative z, so the sign flip makes vDepth grow with distance in front of
// the camera.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uView;
out vec2 vUv;
out vec4 vColor;
out float vDepth;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  vUv = aUv;
  vColor = aColor;
  vDepth = -(uView * vec4(aPos, 1.0)).z;
}
)";

// f is the share of the fragment's own colour: 1 at the fog start, 0 at its end. With a range of
// 10 to 30, depth 25 gives 5 / 20 = 0.25, so three quarters is fog. The max keeps an equal start
// and end from dividing by zero.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vDepth;
uniform sampler2D uTex;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 outColor;
void main() {
  vec4 c = texture(uTex, vUv) * vColor;
  if (c.a <= 0.002) discard;
  if (uFog == 1) {
    float f = clamp((uFogRange.y - vDepth) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    c.rgb = mix(uFogColor, c.rgb, f);
  }
  outColor = c;
}
)";

}  // namespace

Batch::~Batch() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (white_) glDeleteTextures(1, &white_);
}

Result<void> Batch::Init() {
  // This only stores the sources; compiling waits for the first Use, so a shader error shows up
  // there and not in Init's result.
  program_.Define("batch", kVertex, kFragment);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(BatchVertex);
  FloatAttrib(0, 3, stride, offsetof(BatchVertex, position));
  FloatAttrib(1, 2, stride, offsetof(BatchVertex, uv));
  FloatAttrib(2, 4, stride, offsetof(BatchVertex, color));
  glBindVertexArray(0);
  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return {};
}

void Batch::Begin(const Matrix4x4& viewProjection, const Matrix4x4* view, bool fog, Color fogColor, float fogStart,
                  float fogEnd) {
  verts_.clear();
  program_.Use();
  program_.Set("uViewProj", viewProjection);
  program_.Set("uView", view ? *view : Matrix4x4::Identity());
  program_.Set("uTex", 0);
  program_.Set("uFog", fog && view ? 1 : 0);
  program_.Set("uFogColor", Vector3{fogColor.r, fogColor.g, fogColor.b});
  program_.Set("uFogRange", Vector2{fogStart, fogEnd});
  texture_ = white_;
  additive_ = false;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Batch::SetTexture(GLuint texture) {
  if (texture == 0) texture = white_;
  if (texture == texture_) return;
  // The queued vertices belong to the old texture, so they are drawn before it is replaced.
  Flush();
  texture_ = texture;
}

void Batch::SetAdditive(bool additive) {
  if (additive == additive_) return;
  Flush();
  additive_ = additive;
}

void Batch::Quad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d) {
  // Both triangles share the diagonal from a to c, so the corners must go round the edge in order.
  verts_.insert(verts_.end(), {a, b, c, a, c, d});
}

void Batch::Triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
  verts_.insert(verts_.end(), {a, b, c});
}

void Batch::Rect(Vector3 lo, Vector3 hi, Vector2 uvLo, Vector2 uvHi, Color c) {
  Quad({{lo.x, lo.y, lo.z}, {uvLo.x, uvLo.y}, c}, {{hi.x, lo.y, lo.z}, {uvHi.x, uvLo.y}, c},
       {{hi.x, hi.y, hi.z}, {uvHi.x, uvHi.y}, c}, {{lo.x, hi.y, hi.z}, {uvLo.x, uvHi.y}, c});
}

void Batch::Flush() {
  if (verts_.empty()) return;
  // Without a working program the vertices are dropped, or the list would keep growing.
  if (!program_.Use()) {
    verts_.clear();
    return;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  if (additive_) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(BatchVertex)), verts_.data(), GL_STREAM_DRAW);
  if (counter) counter->Arrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
  else glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
  glBindVertexArray(0);
  verts_.clear();
}

}  // namespace sg::render
