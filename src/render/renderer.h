// The forward renderer: sky, instanced meshes under one directional light (with a shadow map
// for the renderers that cast shadows) and linear fog,
// effects (particles, trails, lines), world-space texts, then the UI on top. It reads the
// world and never changes game state. Needs a current OpenGL 3.3 core context.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/result.h"
#include "platform/vecmath.h"

namespace sg {
class World;
}

namespace sg::render {

// Where the scene is seen from: world to eye space (GL, looking down -z) and projection.
struct View {
  Matrix4x4 view;
  Matrix4x4 projection;
  Vector3 position;
  Quaternion rotation;
  Color background = Color(0.55f, 0.75f, 0.95f);
  enum class Clear { Sky, Color, Depth, Nothing } clear = Clear::Sky;
  float nearClip = 0.3f, farClip = 1000;
  bool orthographic = false;
  bool main = false;  // the camera the player looks through (shadows are fitted to it)
};
// A perspective view from a pose (the game's axes: +z forward, +y up).
View MakeView(Vector3 position, Quaternion rotation, float fovYDeg, float aspect, float nearClip, float farClip);

struct FrameStats {
  int drawCalls = 0;
  long triangles = 0;
  int meshInstances = 0;
  int meshGroups = 0;
  int shadowCasters = 0;  // instances drawn into the shadow map
};

// The level of detail a model is drawn at when its bounding sphere's radius is this many
// pixels on screen: 0 is the model as built, 3 a handful of triangles, 4 one quad facing the
// eye (a model without a long axis stays at 3).
int DetailLevelForPixels(float radiusPixels);

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds shaders and buffers; the message says what the driver refused.
  Result<void> Init();
  // Draws the world into the bound framebuffer, width x height pixels: every enabled camera
  // by depth, then the UI. Without a camera the background colour alone is drawn.
  void Draw(World& world, int width, int height);
  // Tests and tools may fix the view instead of using the scene's camera.
  void SetViewOverride(std::optional<View> v);
  const FrameStats& lastFrame() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sg::render
