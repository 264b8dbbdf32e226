/*
 * Turns the world into the renderer's input for a frame in two independent steps. CollectScene
 * empties the lists, then Walk goes depth first from each root that is not an asset and sorts
 * enabled components by type, keeping the first light it meets. SceneViews orders the cameras by
 * depth and copies their settings into views. The lists hold plain pointers and own nothing, so
 * they are good only while the components live.
 */
#include "render/scene_walk.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/line_renderer.h"
#include "platform/particles.h"
#include "platform/render_data.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace sg::render {
namespace {

// Descriptors are compared by address in Walk, so a subclass of one of these types would not
// match.
struct Types {
  const TypeInfo* mesh = &TypeOf<MeshRenderer>();
  const TypeInfo* light = &TypeOf<Light>();
  const TypeInfo* particles = &TypeOf<ParticleSystem>();
  const TypeInfo* line = &TypeOf<LineRenderer>();
  const TypeInfo* trail = &TypeOf<TrailRenderer>();
  const TypeInfo* canvas = &TypeOf<Canvas>();
  const TypeInfo* textMesh = &TypeOf<TextMesh>();
};

// onScreen: inside a screen-space canvas, where positions are pixels.
void Walk(GameObject& go, SceneItems& out, const Types& types, bool onScreen) {
  // Returning here skips the children too, so an inactive parent hides its whole subtree.
  if (!go.activeSelf()) return;
  for (auto& c : go.components()) {
    if (!c->enabled() || !c->alive()) continue;
    const TypeInfo* t = &c->type();
    // Exact type matches: far cheaper than a cast per component in a walk over thousands.
    if (t == types.mesh) out.meshes.push_back(static_cast<MeshRenderer*>(c.get()));
    // A screen canvas draws its own systems, in their place among its objects.
    else if (t == types.particles) {
      if (!onScreen) out.particles.push_back(static_cast<ParticleSystem*>(c.get()));
    }
    else if (t == types.trail) out.trails.push_back(static_cast<TrailRenderer*>(c.get()));
    else if (t == types.line) out.lines.push_back(static_cast<LineRenderer*>(c.get()));
    else if (t == types.textMesh) out.textMeshes.push_back(static_cast<TextMesh*>(c.get()));
    else if (t == types.canvas) {
      auto* cv = static_cast<Canvas*>(c.get());
      if (cv->isRootCanvas()) {
        out.canvases.push_back(cv);
        // The flag is this call's own copy: it reaches the later components and the children
        // below, while siblings of this object keep the parent's value.
        onScreen = cv->isScreenSpace();
      }
    } else if (t == types.light && !out.light) out.light = static_cast<Light*>(c.get());
  }
  Transform& tr = go.transform();
  for (int i = 0; i < tr.childCount(); ++i) Walk(tr.GetChild(i)->gameObject(), out, types, onScreen);
}

}  // namespace

void CollectScene(World& world, SceneItems& out) {
  out.Clear();
  static const Types types;
  for (auto& r : world.roots())
    if (!r->isAsset()) Walk(*r, out, types, false);
}

std::vector<View> SceneViews(World& world) {
  std::vector<Camera*> cams = Camera::allCameras(world);
  // Stable, so cameras of equal depth keep the order allCameras gave.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  std::vector<View> out;
  // The camera looks along +z; the renderer's eye space looks along -z, as GL's does.
  Matrix4x4 flip;
  // Mirroring twice changes nothing, so projection * view still equals the camera's own product: a
  // point 5 ahead gets z = -5 in eye space, and the second flip makes it 5 again.
  flip.m[2][2] = -1;
  Camera* mainCam = Camera::main(world);
  for (Camera* c : cams) {
    View v;
    v.main = c == mainCam;
    v.view = flip * c->worldToCameraMatrix();
    v.projection = c->projectionMatrix() * flip;
    v.position = c->transform().position();
    v.rotation = c->transform().rotation();
    v.background = c->backgroundColor;
    v.nearClip = c->nearClipPlane;
    v.farClip = c->farClipPlane;
    v.orthographic = c->orthographic;
    switch (c->clearFlags) {
      case CameraClearFlags::Skybox: v.clear = View::Clear::Sky; break;
      case CameraClearFlags::SolidColor: v.clear = View::Clear::Color; break;
      case CameraClearFlags::Depth: v.clear = View::Clear::Depth; break;
      case CameraClearFlags::Nothing: v.clear = View::Clear::Nothing; break;
    }
    out.push_back(v);
  }
  return out;
}

}  // namespace sg::render
