#include "render/scene_walk.h"

#include "platform/game_object.h"
#include "platform/render_data.h"
#include "platform/world.h"

namespace sg::render {
namespace {

void Walk(GameObject& go, SceneItems& out, const TypeInfo* meshType, const TypeInfo* lightType) {
  if (!go.activeSelf()) return;
  for (auto& c : go.components()) {
    if (!c->enabled() || !c->alive()) continue;
    const TypeInfo* t = &c->type();
    // Exact type matches: far cheaper than a cast per component in a walk over thousands.
    if (t == meshType) out.meshes.push_back(static_cast<MeshRenderer*>(c.get()));
    else if (t == lightType && !out.light) out.light = static_cast<Light*>(c.get());
  }
  Transform& tr = go.transform();
  for (int i = 0; i < tr.childCount(); ++i) Walk(tr.GetChild(i)->gameObject(), out, meshType, lightType);
}

}  // namespace

void CollectScene(World& world, SceneItems& out) {
  out.Clear();
  const TypeInfo* meshType = &TypeOf<MeshRenderer>();
  const TypeInfo* lightType = &TypeOf<Light>();
  for (auto& r : world.roots())
    if (!r->isAsset()) Walk(*r, out, meshType, lightType);
}

std::optional<View> FindSceneView(World& world, float aspect) {
  (void)world;
  (void)aspect;
  return std::nullopt;
}

}  // namespace sg::render
