// What the renderer draws, as plain data that gameplay sets: mesh renderers, the directional
// light, the scene's sky and fog, and the Mesh asset kind. Nothing here touches a window or
// GL, so headless runs keep the same state the windowed game would draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/vecmath.h"

namespace sg {

class World;

// The primitives a model is built from. Each fills a unit box around its origin unless noted:
// cube; sphere (diameter 1); hemisphere (dome, y from 0 to 0.5); cylinder and cone (diameter
// 1 along y); capsule (diameter 1, height 2 along y); torus (a ring in the xy plane, outer
// diameter 1); arch (the upper half of a square-section ring in the xy plane, depth 1 in z);
// quad (xy, double-sided); plane (xz, facing up); wedge (a ramp rising towards -z, a fin when
// thin in x); pyramid (apex up).
enum class Primitive : std::uint8_t {
  Cube, Sphere, Hemisphere, Cylinder, Cone, Capsule, Torus, Arch, Quad, Plane, Wedge, Pyramid
};

struct MeshPart {
  Primitive shape = Primitive::Cube;
  Vector3 position;
  Vector3 rotation;  // Euler degrees
  Vector3 scale = Vector3::one();
  Color color = Color::white();
  int segments = 0;        // round shapes; 0: the shape's default
  float top = 1;           // cylinder: top radius as a share of the bottom (a frustum below 1)
  float thickness = 0.2f;  // torus and arch: width of the ring as a share of the diameter
  float arc = 0;           // torus and arch: degrees of ring from +x towards +y; 0: 360 and 180
  int smooth = -1;         // -1: the shape's default shading, 0 faceted, 1 smooth
};

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Color color;
};

// A model: primitive parts in the model's own space, baked into one vertex list (triangles)
// when the asset is read. Models live in data/assets/meshes.json.
struct Mesh {
  std::string name;
  std::vector<MeshPart> parts;
  std::vector<MeshVertex> vertices;
  Bounds bounds;
};
template <>
struct AssetKind<Mesh> {
  static constexpr const char* name = "meshes";
};
// Reads {"parts": [{"shape", "position", "rotation", "scale", "color", ...}]}; returns what
// is wrong ("parts[2].shape: ..."), or an empty string. Builds the vertices and bounds.
std::string ParseMesh(const Json& j, Mesh& m);
// Rebuilds vertices and bounds from parts (for meshes made in code).
void BuildMeshGeometry(Mesh& m);
// A coarser copy of the model's vertices for when it shows small on screen: level 1 halves
// the segments of round parts; level 2 gives them five, leaves out parts under an eighth of the
// model's size and draws thin fins as flat shapes; level 3 gives them four and keeps only the
// parts of at least 0.3 of the model's size, the fins and the parts that end the model along its
// long axis (so that seen from behind or ahead it keeps its colours). Level 0 is the model as built.
void BuildMeshDetail(const Mesh& m, int level, std::vector<MeshVertex>& out);

// Draws a Mesh asset at its object's transform.
class MeshRenderer : public Component {
 public:
  static void Reflect(TypeBuilder<MeshRenderer>& r);

  std::string mesh;                        // name of a Mesh asset
  std::shared_ptr<Material> sharedMaterial;  // scene data: "material"; null draws plain lit
  Color color = Color::white();            // tint over the mesh's own part colours
  bool castShadows = false;

  // This renderer's own material: copied from the shared one on first use, so a change
  // affects this object only.
  Material& material();
  void SetMaterial(std::shared_ptr<Material> m);
  void SetMesh(std::string name);
  // The mesh asset, looked up by name once (null when the name is unknown).
  const Mesh* ResolveMesh() const;
  std::shared_ptr<const Mesh> meshAsset() const {
    ResolveMesh();
    return resolved_;
  }
  // World-space box around the drawn mesh (a point at the origin when there is no mesh).
  Bounds bounds() const;

 private:
  bool ownsMaterial_ = false;
  mutable std::shared_ptr<Mesh> resolved_;
  mutable std::string resolvedName_;
  mutable bool warned_ = false;
};

// How the particles of the ParticleSystem on the same object are drawn: camera-facing sprites
// of this name ("softdot" when there is no ParticleSystemRenderer), blended over the scene or
// added to it (glows, sparks, fire).
class ParticleSystemRenderer : public Component {
 public:
  static void Reflect(TypeBuilder<ParticleSystemRenderer>& r);

  std::string sprite = "softdot";
  bool additive = false;
};

// The scene's sun: a directional light shining along its object's forward axis.
class Light : public Component {
 public:
  static void Reflect(TypeBuilder<Light>& r);

  Color color = Color(1.0f, 0.96f, 0.9f);
  float intensity = 1;
  Vector3 direction() const;
};

// Sky, fog, ambient light and shadows of the loaded scene; a world service. Each scene sets
// them in "settings": {"render": {"skybox": "SkyDay", "fog": true, "fogColor": [..],
// "fogStartDistance": 40, "fogEndDistance": 160, "ambientLight": [..], "shadowDistance": 60,
// "shadowStrength": 0.75}}; a scene without a render section gets the defaults below.
class RenderSettings {
 public:
  std::shared_ptr<Material> skybox;  // shader "sky": color at the top, color2 at the horizon
  bool fog = false;
  Color fogColor = Color(0.75f, 0.85f, 0.95f);
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  Color ambientLight = Color(0.5f, 0.52f, 0.58f);
  // Renderers with castShadows throw shadows this far in front of the main camera; a shadow
  // takes this share of the sunlight away (0: no shadows).
  float shadowDistance = 60;
  float shadowStrength = 0.75f;

  // Reads a scene's render section into out; returns "file: settings.render.key: problem".
  static std::string Parse(const Json& render, const std::string& file, AssetStore& assets, RenderSettings& out);
};

// Registers the Mesh asset kind and the RenderSettings service with a world, and the reader
// of each scene's render settings. Safe to call more than once.
RenderSettings& InstallRenderData(World& world);

}  // namespace sg
