// One walk over the active objects of the world per frame collects everything the renderer
// draws, so a scene of thousands of rockets is visited once.
#pragma once

#include <optional>
#include <vector>

#include "render/renderer.h"

namespace sg {
class Light;
class MeshRenderer;
class World;
}  // namespace sg

namespace sg::render {

struct SceneItems {
  std::vector<MeshRenderer*> meshes;
  Light* light = nullptr;
  void Clear() {
    meshes.clear();
    light = nullptr;
  }
};

void CollectScene(World& world, SceneItems& out);
// The view of the scene's active camera, for the given aspect (width / height).
std::optional<View> FindSceneView(World& world, float aspect);

}  // namespace sg::render
