// Streams textured, coloured triangles (particles, trails, lines, texts, UI) and draws them in
// as few calls as the texture changes allow.
#pragma once

#include <vector>

#include "render/gl_util.h"

namespace sg::render {

struct BatchVertex {
  Vector3 position;
  Vector2 uv;
  Color color;
};

class Batch {
 public:
  Batch() = default;
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  Result<void> Init();
  // Starts a pass: the matrix maps positions to clip space; fog applies to world passes.
  void Begin(const Matrix4x4& viewProjection, const Matrix4x4* view, bool fog, Color fogColor, float fogStart, float fogEnd);
  // Later vertices use this texture (0: plain white). Flushes when it changes.
  void SetTexture(GLuint texture);
  // Additive blending for glows and sparks; flushes when it changes.
  void SetAdditive(bool additive);
  void Quad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d);
  void Triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c);
  // A screen- or world-aligned rectangle given by its corners (lower-left, upper-right).
  void Rect(Vector3 lo, Vector3 hi, Vector2 uvLo, Vector2 uvHi, Color c);
  void Flush();
  void End() { Flush(); }

  DrawCounter* counter = nullptr;

 private:
  Program program_;
  GLuint vao_ = 0, vbo_ = 0;
  GLuint white_ = 0;
  GLuint texture_ = 0;
  bool additive_ = false;
  std::vector<BatchVertex> verts_;
};

}  // namespace sg::render
