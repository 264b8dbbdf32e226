// One walk over the active objects of the world per frame collects everything the renderer
// draws, so a scene of thousands of rockets is visited once.
#pragma once

#include <optional>
#include <vector>

#include "render/renderer.h"

namespace sg {
class Canvas;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class TextMesh;
class TrailRenderer;
class World;
}  // namespace sg

namespace sg::render {

struct SceneItems {
  std::vector<MeshRenderer*> meshes;
  Light* light = nullptr;
  std::vector<ParticleSystem*> particles;  // in the world (screen canvases draw their own)
  std::vector<LineRenderer*> lines;
  std::vector<TrailRenderer*> trails;
  std::vector<Canvas*> canvases;  // root canvases
  std::vector<TextMesh*> textMeshes;
  void Clear() {
    canvases.clear();
    textMeshes.clear();
    meshes.clear();
    light = nullptr;
    particles.clear();
    lines.clear();
    trails.clear();
  }
};

void CollectScene(World& world, SceneItems& out);
// The views of the scene's enabled cameras, lowest depth first (drawn in that order).
std::vector<View> SceneViews(World& world);

}  // namespace sg::render
