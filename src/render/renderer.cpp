#include "render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/render_data.h"
#include "platform/world.h"
#include "render/batch.h"
#include "render/effects.h"
#include "render/gl_util.h"
#include "render/scene_walk.h"
#include "render/sprites.h"
#include "render/text.h"
#include "render/textures.h"
#include "render/ui_draw.h"

namespace sg::render {
namespace {

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec3 iN0;
layout(location = 8) in vec3 iN1;
layout(location = 9) in vec3 iN2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uView;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
out float vDepth;
#ifndef SMALL
out vec4 vShadow;
out vec3 vLocal;
out vec3 vLocalNormal;
#endif
#ifdef IMPOSTOR
// A model a few pixels tall as one quad facing the eye, stretched along the model's long axis
// as seen; aPos.xy is the corner (-1..1 along the axis, -1..1 across).
uniform mat4 uProj;
uniform vec3 uImpCentre;
uniform vec3 uImpAxis;  // the model's long axis, a unit vector in model space
uniform vec2 uImpHalf;  // half length and half width in model units
void main() {
  mat4 model = mat4(iM0, iM1, iM2, iM3);
  mat3 view3 = mat3(uView);
  vec3 c = (uView * (model * vec4(uImpCentre, 1.0))).xyz;
  vec3 axis = view3 * (mat3(model) * uImpAxis);
  float scale = length(axis);
  vec3 dir = normalize(c);
  vec3 along = axis - dir * dot(axis, dir);
  float seen = length(along);
  vec3 u = seen > 1e-3 * scale ? along / seen : normalize(cross(dir, vec3(1.0, 0.0, 0.0)));
  vec3 v = normalize(cross(dir, u));
  float halfWidth = uImpHalf.y * scale;
  float halfLength = max(uImpHalf.x * seen, halfWidth);
  vec3 p = c + u * (aPos.x * halfLength) + v * (aPos.y * halfWidth);
  gl_Position = uProj * vec4(p, 1.0);
  // The view's 3x3 is a rotation with a mirrored z: its transpose takes eye space back.
  vec3 w = transpose(view3) * (p - uView[3].xyz);
  vNormal = transpose(view3) * -dir;
  vColor = aColor * iColor;
  vWorld = w;
  vDepth = -p.z;
}
#else
void main() {
  vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
#ifndef SMALL
  vLocal = aPos;
  vLocalNormal = aNormal;
#endif
  gl_Position = uViewProj * w;
  vNormal = mat3(iN0, iN1, iN2) * aNormal;
  vColor = aColor * iColor;
  vWorld = w.xyz;
  vDepth = -(uView * w).z;
  // Looked up a little off the surface, so that a face does not shadow itself.
#ifndef SMALL
  vShadow = uShadowMatrix * vec4(w.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0);
#endif
}
#endif
)";

// Soft wrapped diffuse with a sky/ground ambient and a small highlight: the clean, bright look
// of a casual game rather than a physically exact one.
const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
in float vDepth;
#ifndef SMALL
in vec4 vShadow;
in vec3 vLocal;
in vec3 vLocalNormal;
#endif
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uMatColor;
uniform vec3 uEmission;
uniform int uLit;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uEye;
uniform int uShadows;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform int uHasTex;
uniform sampler2D uMainTex;
uniform float uTexTiling;
out vec4 outColor;
// How much of the sun reaches this point: four filtered taps soften the edge, and the shadow
// fades out towards the border of the shadowed area instead of ending in a line.
float Sunlit() {
#ifdef SMALL
  return 1.0;
#else
  if (uShadows == 0) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w;
  float edge = min(min(p.x, 1.0 - p.x), min(p.y, 1.0 - p.y));
  if (edge <= 0.0 || p.z >= 1.0) return 1.0;
  vec2 t = 1.0 / vec2(textureSize(uShadowMap, 0));
  float s = texture(uShadowMap, vec3(p.xy + vec2(-0.7, -0.7) * t, p.z)) +
            texture(uShadowMap, vec3(p.xy + vec2(0.7, -0.7) * t, p.z)) +
            texture(uShadowMap, vec3(p.xy + vec2(-0.7, 0.7) * t, p.z)) +
            texture(uShadowMap, vec3(p.xy + vec2(0.7, 0.7) * t, p.z));
  return mix(1.0, s * 0.25, smoothstep(0.0, 0.06, edge));
#endif
}
// Bright lit colours roll off softly instead of clipping, by their brightest channel so that
// a lit blue stays blue rather than turning cyan.
vec3 Shoulder(vec3 c) {
  float m = max(max(c.r, c.g), c.b);
  if (m <= 0.8) return c;
  float k = 0.8 + 0.2 * (1.0 - exp(-(m - 0.8) / 0.2));
  return c * (k / m);
}
// The models carry no texture coordinates: the main texture is projected along the model's
// own three axes and blended by how much the surface faces each.
vec3 MainTexture() {
#ifdef SMALL
  return vec3(1.0);
#else
  vec3 w = abs(normalize(vLocalNormal));
  w /= (w.x + w.y + w.z + 1e-5);
  vec3 p = vLocal * uTexTiling;
  return texture(uMainTex, p.zy).rgb * w.x + texture(uMainTex, p.xz).rgb * w.y + texture(uMainTex, p.xy).rgb * w.z;
#endif
}
void main() {
  vec4 base = vColor * uMatColor;
  if (uHasTex == 1) base.rgb *= MainTexture();
  vec3 c;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -uLightDir;
    // In shadow the sun is (mostly) gone and the open sky a little less.
    float shade = uShadowStrength * (1.0 - Sunlit());
    float wrap = max((dot(n, l) + 0.35) / 1.35, 0.0) * (1.0 - shade) * 0.75;
    vec3 amb = uAmbient * (0.75 + 0.25 * n.y) * (1.0 - 0.25 * shade);
    vec3 v = normalize(uEye - vWorld);
    vec3 h = normalize(v + l);
    float spec = pow(max(dot(n, h), 0.0), 40.0) * 0.15 * (1.0 - shade);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.1;
    c = Shoulder(base.rgb * (amb + uLightColor * wrap) + uLightColor * spec + vec3(rim));
  } else {
    c = base.rgb;
  }
  c += uEmission;
  if (uFog == 1) {
    float f = clamp((uFogRange.y - vDepth) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    c = mix(uFogColor, c, f);
  }
  outColor = vec4(c, base.a);
}
)";

// Depth from the sun for the shadow map: positions only.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// A vertical gradient by the view ray's height: horizon colour near the horizon, top colour
// overhead, and a gentle darkening below the horizon.
const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec4 uTop;
uniform vec4 uHorizon;
out vec4 outColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float y = dir.y;
  vec3 c;
  if (y >= 0.0) c = mix(uHorizon.rgb, uTop.rgb, pow(smoothstep(0.0, 0.75, y), 0.8));
  else c = mix(uHorizon.rgb, uHorizon.rgb * 0.82, smoothstep(0.0, 0.4, -y));
  outColor = vec4(c, 1.0);
}
)";

struct Instance {
  float model[16];
  float normal[9];
  float color[4];
};
static_assert(sizeof(Instance) == 29 * sizeof(float));

// One level of detail of a mesh in GL buffers.
struct GpuLevel {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;  // indices
  GLenum indexType = GL_UNSIGNED_SHORT;
};

// Levels of detail: a model is drawn coarser as it shows smaller on screen (its bounding
// sphere's radius in pixels below these), which is what lets a swarm of thousands of rockets
// stay cheap on a software renderer while a rocket in the shop keeps every curve.
// Level 3 is a handful of triangles (a rocket in a swarm seen from the chase camera, 24 to
// 30 pixels there: its cut-off sits above that, or the swarm would draw twice the triangles
// and jump between levels as it breathes); level 4, the last, is one quad facing the eye (a
// model a few pixels tall), drawn by its own program.
constexpr int kLevels = 5;
constexpr int kImpostorLevel = kLevels - 1;
constexpr float kLevelPixels[kLevels - 1] = {56, 40, 32, 6};

// What the impostor program needs of a model: its long axis and the size around it.
struct ImpostorShape {
  Vector3 centre;
  Vector3 axis;  // unit, model space
  float halfLength = 0, halfWidth = 0;
};

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  std::array<GpuLevel, kLevels> level;
  // The built level that each level draws with: a level that would save little uses the finer one.
  std::array<int, kLevels> use = {0, 1, 2, 3, 4};
  ImpostorShape impostor;
  float radius = 0;  // of the bounding sphere, model space
  bool built = false;
  int unusedFrames = 0;
};

// The quad a model is drawn as when it is a few pixels tall, or none (false) for a flat model
// (a tile or a panel would stand up as a card facing the eye). Its six corners carry the
// model's mean colour over the tail third, the middle and the tip along its long axis.
bool BuildImpostor(const Mesh& m, ImpostorShape& shape, std::vector<MeshVertex>& out) {
  out.clear();
  const Vector3 e = m.bounds.extents;
  int longest = e.x >= e.y && e.x >= e.z ? 0 : (e.y >= e.z ? 1 : 2);
  float across[2] = {e[(longest + 1) % 3], e[(longest + 2) % 3]};
  float wide = std::max(across[0], across[1]), thin = std::min(across[0], across[1]);
  if (wide <= 0 || thin < 0.3f * wide || e[longest] <= 0) return false;
  shape.centre = m.bounds.center;
  shape.axis = Vector3::zero();
  shape.axis[longest] = 1;
  shape.halfLength = e[longest];
  // The body is thinner than the box around it (fins and rings reach out of it).
  shape.halfWidth = 0.6f * (wide + thin) * 0.5f;
  float sum[3][4] = {};
  float weight[3] = {0, 0, 0};
  for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
    const MeshVertex &a = m.vertices[i], &b = m.vertices[i + 1], &c = m.vertices[i + 2];
    float area = Vector3::Cross(b.position - a.position, c.position - a.position).magnitude();
    float along = ((a.position + b.position + c.position)[longest] / 3 - shape.centre[longest]) / shape.halfLength;
    int bin = along < -1.0f / 3 ? 0 : (along > 1.0f / 3 ? 2 : 1);
    sum[bin][0] += area * (a.color.r + b.color.r + c.color.r) / 3;
    sum[bin][1] += area * (a.color.g + b.color.g + c.color.g) / 3;
    sum[bin][2] += area * (a.color.b + b.color.b + c.color.b) / 3;
    sum[bin][3] += area * (a.color.a + b.color.a + c.color.a) / 3;
    weight[bin] += area;
  }
  Color bins[3];
  for (int k = 0; k < 3; ++k) {
    // A third with no surface takes the middle's colour (or white).
    int from = weight[k] > 0 ? k : 1;
    const float* c = sum[from];
    bins[k] = weight[from] > 0 ? Color(c[0] / weight[from], c[1] / weight[from], c[2] / weight[from], c[3] / weight[from])
                               : Color::white();
  }
  auto corner = [&](float along, float side, int bin) {
    MeshVertex v;
    v.position = {along, side, 0};
    v.normal = {0, 0, 1};
    v.color = bins[bin];
    return v;
  };
  const MeshVertex t0 = corner(-1, -1, 0), t1 = corner(-1, 1, 0), m0 = corner(0, -1, 1), m1 = corner(0, 1, 1),
                   n0 = corner(1, -1, 2), n1 = corner(1, 1, 2);
  out = {t0, m0, m1, t0, m1, t1, m0, n0, n1, m0, n1, m1};
  return true;
}

// The mesh's triangle list with equal corners merged, so that a corner shared by neighbouring
// triangles (round shapes are mostly such corners) is lit once per instance, not up to six
// times: vertex work is what a software renderer spends most on with thousands of rockets.
void Index(const std::vector<MeshVertex>& soup, std::vector<MeshVertex>& unique, std::vector<std::uint32_t>& indices) {
  struct Key {
    const MeshVertex* v;
    bool operator==(const Key& o) const { return std::memcmp(v, o.v, sizeof(MeshVertex)) == 0; }
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(k.v), sizeof(MeshVertex)));
    }
  };
  static_assert(sizeof(MeshVertex) == 10 * sizeof(float), "no padding inside a vertex, so its bytes are its value");
  std::unordered_map<Key, std::uint32_t, Hash> seen;
  seen.reserve(soup.size());
  unique.clear();
  indices.clear();
  unique.reserve(soup.size());
  for (const MeshVertex& v : soup) {
    auto [it, added] = seen.emplace(Key{&v}, static_cast<std::uint32_t>(unique.size()));
    if (added) unique.push_back(v);
    indices.push_back(it->second);
  }
}

struct Group {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  GpuLevel* gpu = nullptr;
  const ImpostorShape* impostor = nullptr;  // drawn by the impostor program
  Program* program = nullptr;
  std::vector<Instance> instances;
  std::size_t first = 0;  // in this frame's instance buffer
  float largest = 0;      // the largest instance's bounding radius in the world
  bool transparent = false;
};

// What the sun sees: every shadow caster of one mesh, whatever its material.
struct CasterGroup {
  GpuLevel* gpu = nullptr;
  std::vector<Instance> instances;
  std::size_t first = 0;
};

struct GroupKey {
  const Mesh* mesh;
  const Material* material;
  int level;
  bool operator==(const GroupKey&) const = default;
};
struct GroupKeyHash {
  std::size_t operator()(const GroupKey& k) const {
    return (std::hash<const void*>()(k.mesh) * 31u ^ std::hash<const void*>()(k.material)) * 7u + static_cast<std::size_t>(k.level);
  }
};

// The six planes of a view's volume, pointing in, from its view-projection matrix.
struct Frustum {
  float plane[6][4] = {};
  Frustum() = default;
  explicit Frustum(const Matrix4x4& vp) {
    auto row = [&](int i, int c) { return vp.m[c][i]; };
    for (int p = 0; p < 6; ++p) {
      const int axis = p / 2;
      const float sign = p % 2 == 0 ? 1.0f : -1.0f;
      float len = 0;
      for (int c = 0; c < 4; ++c) plane[p][c] = row(3, c) + sign * row(axis, c);
      for (int c = 0; c < 3; ++c) len += plane[p][c] * plane[p][c];
      len = std::sqrt(len);
      if (len > 0)
        for (float& x : plane[p]) x /= len;
    }
  }
  bool Sees(Vector3 centre, float radius) const {
    for (const auto& p : plane)
      if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return false;
    return true;
  }
};

// A shader source with defines after its version line.
std::string Variant(const char* source, const char* defines) {
  std::string s = source;
  std::size_t line = s.find('\n') + 1;
  return s.insert(line, defines);
}

bool IsTransparent(const Material* m, Color tint) {
  return (m && (m->shader == "transparent" || m->color.a < 0.999f)) || tint.a < 0.999f;
}

void FillInstance(Instance& in, const Matrix4x4& m, Color c) {
  std::copy(m.data(), m.data() + 16, in.model);
  // Normal matrix: inverse transpose of the upper 3x3 (handles non-uniform scale).
  const float a = m.m[0][0], b = m.m[1][0], cc = m.m[2][0];
  const float d = m.m[0][1], e = m.m[1][1], f = m.m[2][1];
  const float g = m.m[0][2], h = m.m[1][2], i = m.m[2][2];
  float det = a * (e * i - f * h) - b * (d * i - f * g) + cc * (d * h - e * g);
  if (std::fabs(det) < 1e-12f) det = 1e-12f;
  float inv = 1.0f / det;
  // Columns of (M^-1)^T, written column-major for mat3(iN0, iN1, iN2).
  float n[9] = {(e * i - f * h) * inv, (cc * h - b * i) * inv, (b * f - cc * e) * inv,
                (f * g - d * i) * inv, (a * i - cc * g) * inv, (cc * d - a * f) * inv,
                (d * h - e * g) * inv, (b * g - a * h) * inv, (a * e - b * d) * inv};
  // n holds rows of the inverse; the transpose's columns are those rows.
  std::copy(std::begin(n), std::end(n), in.normal);
  in.color[0] = c.r;
  in.color[1] = c.g;
  in.color[2] = c.b;
  in.color[3] = c.a;
}

}  // namespace

int DetailLevelForPixels(float radiusPixels) {
  int level = 0;
  while (level < kLevels - 1 && radiusPixels < kLevelPixels[level]) ++level;
  return level;
}

View MakeView(Vector3 position, Quaternion rotation, float fovYDeg, float aspect, float nearClip, float farClip) {
  View v;
  v.position = position;
  v.rotation = rotation;
  v.nearClip = nearClip;
  v.farClip = farClip;
  Matrix4x4 flip;
  flip.m[2][2] = -1;  // the game looks along +z, GL along -z
  v.view = flip * Matrix4x4::TRS(position, rotation, Vector3::one()).inverse();
  v.projection = Matrix4x4::Perspective(fovYDeg, aspect, nearClip, farClip);
  return v;
}

struct Renderer::Impl {
  // small: the fewest-triangle level, without shadows received or main textures (a model
  // under a few dozen pixels shows neither).
  Program mesh, small, impostor, sky, depth;
  Batch batch;
  SpriteCache sprites;
  TextCache texts;
  int width = 0, height = 0;
  GLuint instanceVbo = 0;
  GLuint emptyVao = 0;
  DrawCounter counter;
  FrameStats stats;
  std::optional<View> override;
  std::unordered_map<const Mesh*, GpuMesh> gpuMeshes;
  std::unordered_map<GroupKey, Group, GroupKeyHash> groups;
  std::unordered_map<const Mesh*, CasterGroup> casters;
  std::vector<Instance> packed;
  std::unordered_set<std::string> warnedMeshes;
  SceneItems items;
  // Main textures by name, for the world being drawn (its asset store knows their definitions).
  static constexpr int kMainTexUnit = 2;
  struct MainTexture {
    Texture texture;
    float tiling = 1;
  };
  World* world = nullptr;
  std::unordered_map<std::string, MainTexture> mainTextures;
  // The sun's shadow map: one square depth texture around the main camera's near view.
  static constexpr int kShadowSize = 2048;
  GLuint shadowFbo = 0, shadowTex = 0;
  bool shadowOk = false;
  bool shadowThisFrame = false;
  Matrix4x4 shadowMatrix;
  float shadowTexel = 0;

  ~Impl() {
    for (auto& [m, g] : gpuMeshes) Release(g);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
  }

  static void Release(GpuLevel& g) {
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    g = {};
  }
  static void Release(GpuMesh& g) {
    for (GpuLevel& l : g.level) Release(l);
    g.built = false;
  }

  void InitShadows() {
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
#ifdef __EMSCRIPTEN__
    const GLenum none = GL_NONE;  // OpenGL ES has only the plural call
    glDrawBuffers(1, &none);
#else
    glDrawBuffer(GL_NONE);
#endif
    glReadBuffer(GL_NONE);
    shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!shadowOk) log::Warn("no shadow map on this driver; drawing without shadows");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void UploadLevel(GpuLevel& g, const std::vector<MeshVertex>& soup) {
    std::vector<MeshVertex> unique;
    std::vector<std::uint32_t> indices;
    Index(soup, unique, indices);
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unique.size() * sizeof(MeshVertex)), unique.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);  // part of the vertex array's state
    if (unique.size() <= 0xFFFF) {
      std::vector<std::uint16_t> shorts(indices.begin(), indices.end());
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * sizeof(std::uint16_t)), shorts.data(),
                   GL_STATIC_DRAW);
      g.indexType = GL_UNSIGNED_SHORT;
    } else {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                   GL_STATIC_DRAW);
      g.indexType = GL_UNSIGNED_INT;
    }
    const GLsizei stride = sizeof(MeshVertex);
    FloatAttrib(0, 3, stride, offsetof(MeshVertex, position));
    FloatAttrib(1, 3, stride, offsetof(MeshVertex, normal));
    FloatAttrib(2, 4, stride, offsetof(MeshVertex, color));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    BindInstanceAttribs(0);
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(indices.size());
  }

  // The mesh's buffers, built on first use (and again when the asset behind a reused address
  // changed).
  GpuMesh& Upload(const MeshRenderer& r, const Mesh* m) {
    GpuMesh& g = gpuMeshes[m];
    g.unusedFrames = 0;
    if (g.built) return g;
    auto shared = r.meshAsset();
    Release(g);
    g.source = shared;
    g.built = true;
    g.radius = m->bounds.extents.magnitude();
    UploadLevel(g.level[0], m->vertices);
    std::size_t finer = m->vertices.size();
    g.use = {0, 0, 0, 0, 0};
    std::vector<MeshVertex> coarse;
    for (int l = 1; l < kImpostorLevel; ++l) {
      BuildMeshDetail(*m, l, coarse);
      // A level worth its own buffers saves at least a fifth of the triangles.
      if (!coarse.empty() && static_cast<double>(coarse.size()) < 0.8 * static_cast<double>(finer)) {
        UploadLevel(g.level[l], coarse);
        g.use[l] = l;
        finer = coarse.size();
      } else {
        g.use[l] = g.use[l - 1];
      }
    }
    if (BuildImpostor(*m, g.impostor, coarse)) {
      UploadLevel(g.level[kImpostorLevel], coarse);
      g.use[kImpostorLevel] = kImpostorLevel;
    } else {
      g.use[kImpostorLevel] = g.use[kImpostorLevel - 1];
    }
    return g;
  }

  static void BindInstanceAttribs(std::size_t base) {
    const GLsizei stride = sizeof(Instance);
    for (int c = 0; c < 4; ++c) FloatAttrib(3 + c, 4, stride, base + offsetof(Instance, model) + c * 16, 1);
    for (int c = 0; c < 3; ++c) FloatAttrib(7 + c, 3, stride, base + offsetof(Instance, normal) + c * 12, 1);
    FloatAttrib(10, 4, stride, base + offsetof(Instance, color), 1);
  }

  // Clears for a view; true when its sky is to be drawn, which DrawSky does after the opaque
  // meshes so that only the pixels they leave open pay for the sky's shading.
  bool ClearView(const View& v, const RenderSettings* rs, bool first) {
    const Material* skyMat = rs && rs->skybox ? rs->skybox.get() : nullptr;
    View::Clear clear = v.clear;
    // A sky camera without a sky material shows its background colour.
    if (clear == View::Clear::Sky && !skyMat) clear = View::Clear::Color;
    // Nothing drawn yet under the first camera: a "keep what is there" clear still needs a start.
    if (first && (clear == View::Clear::Depth || clear == View::Clear::Nothing)) clear = View::Clear::Color;
    if (clear == View::Clear::Color) {
      glClearColor(v.background.r, v.background.g, v.background.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      return false;
    }
    if (clear == View::Clear::Depth) {
      glClear(GL_DEPTH_BUFFER_BIT);
      return false;
    }
    if (clear == View::Clear::Nothing) return false;
    glClear(GL_DEPTH_BUFFER_BIT);
    return true;
  }

  // The sky at the far plane, where the depth buffer is still clear (depth test on, no writes).
  void DrawSky(const View& v, const RenderSettings* rs) {
    const Material* skyMat = rs && rs->skybox ? rs->skybox.get() : nullptr;
    if (!skyMat || !sky.Use()) return;
    sky.Set("uInvViewProj", (v.projection * v.view).inverse());
    sky.Set("uTop", skyMat->color);
    sky.Set("uHorizon", skyMat->color2);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    counter.Arrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }

  void SetMeshUniforms(Program& p, const View& v, const RenderSettings* rs, const Light* light) {
    p.Use();
    p.Set("uViewProj", v.projection * v.view);
    p.Set("uView", v.view);
    p.Set("uProj", v.projection);
    p.Set("uEye", v.position);
    Vector3 dir = light ? light->direction() : Vector3{0.3f, -0.8f, 0.5f}.normalized();
    Color lc = light ? light->color : Color(1, 1, 1);
    float li = light ? light->intensity : 0.0f;
    p.Set("uLightDir", dir.normalized());
    p.Set("uLightColor", Vector3{lc.r * li, lc.g * li, lc.b * li});
    Color amb = rs ? rs->ambientLight : Color(0.5f, 0.5f, 0.5f);
    if (!light) amb = Color(std::min(1.0f, amb.r * 1.6f), std::min(1.0f, amb.g * 1.6f), std::min(1.0f, amb.b * 1.6f));
    p.Set("uAmbient", Vector3{amb.r, amb.g, amb.b});
    bool fog = rs && rs->fog;
    p.Set("uFog", fog ? 1 : 0);
    if (rs) {
      p.Set("uFogColor", Vector3{rs->fogColor.r, rs->fogColor.g, rs->fogColor.b});
      p.Set("uFogRange", Vector2{rs->fogStartDistance, rs->fogEndDistance});
    }
    p.Set("uShadows", shadowThisFrame ? 1 : 0);
    p.Set("uShadowMap", 1);
    p.Set("uMainTex", kMainTexUnit);
    p.Set("uShadowMatrix", shadowMatrix);
    p.Set("uShadowNormalOffset", shadowTexel * 1.5f);
    p.Set("uShadowStrength", rs ? rs->shadowStrength : RenderSettings{}.shadowStrength);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowThisFrame ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);
  }

  // The GL texture of a material's main texture (0: none, or none by that name), made on first use.
  const MainTexture* MainTextureOf(const Material* m) {
    if (!m || m->texture.empty() || !world) return nullptr;
    auto it = mainTextures.find(m->texture);
    if (it == mainTextures.end()) {
      MainTexture made;
      std::string err;
      if (auto def = world->assets().Find<PatternTexture>(m->texture, err)) {
        std::vector<unsigned char> px = PatternPixels(*def);
        made.texture.Upload(def->size, def->size, px.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        made.tiling = def->tiling;
      }
      it = mainTextures.emplace(m->texture, std::move(made)).first;
    }
    return it->second.texture.id() ? &it->second : nullptr;
  }

  void SetMaterial(Program& p, const Material* m) {
    const MainTexture* tex = MainTextureOf(m);
    p.Set("uHasTex", tex ? 1 : 0);
    if (tex) {
      tex->texture.Bind(kMainTexUnit);
      p.Set("uTexTiling", tex->tiling);
      glActiveTexture(GL_TEXTURE0);
    }
    Color c = m ? m->color : Color::white();
    p.Set("uMatColor", c);
    Color e = m ? m->emission : Color::clear();
    p.Set("uEmission", Vector3{e.r * e.a, e.g * e.a, e.b * e.a});
    bool lit = !m || m->shader == "lit" || m->shader == "transparent";
    p.Set("uLit", lit ? 1 : 0);
  }

  // Writes every instance of the frame (each group's, then the shadow casters') into the one
  // instance buffer, once for all cameras; each group keeps where its run starts.
  void UploadInstances() {
    packed.clear();
    for (auto& [k, g] : groups) {
      g.first = packed.size();
      packed.insert(packed.end(), g.instances.begin(), g.instances.end());
    }
    for (auto& [m, c] : casters) {
      c.first = packed.size();
      packed.insert(packed.end(), c.instances.begin(), c.instances.end());
    }
    if (packed.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const auto bytes = static_cast<GLsizeiptr>(packed.size() * sizeof(Instance));
    if (bytes > instanceBytes) {
      instanceBytes = bytes + bytes / 2;
      glBufferData(GL_ARRAY_BUFFER, instanceBytes, nullptr, GL_STREAM_DRAW);
    } else {
      glBufferData(GL_ARRAY_BUFFER, instanceBytes, nullptr, GL_STREAM_DRAW);  // orphaned: the last frame may still read it
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, packed.data());
  }
  GLsizeiptr instanceBytes = 0;

  // One instanced draw per group, from the frame's instance buffer.
  void DrawGroups(const std::vector<Group*>& list) {
    Program* current = nullptr;
    for (Group* g : list) {
      Program& p = *g->program;
      if (&p != current) {
        current = &p;
        p.Use();
        // The quad is built facing the eye, whatever its winding.
        if (g->impostor) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
      }
      if (!p.id()) continue;
      SetMaterial(p, g->material);
      if (g->impostor) {
        p.Set("uImpCentre", g->impostor->centre);
        p.Set("uImpAxis", g->impostor->axis);
        p.Set("uImpHalf", Vector2{g->impostor->halfLength, g->impostor->halfWidth});
      }
      glBindVertexArray(g->gpu->vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      BindInstanceAttribs(g->first * sizeof(Instance));
      counter.ElementsInstanced(GL_TRIANGLES, g->gpu->count, g->gpu->indexType, static_cast<GLsizei>(g->instances.size()));
      stats.meshInstances += static_cast<int>(g->instances.size());
      ++stats.meshGroups;
    }
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
  }

  // The group of a mesh, material and level: swarms repeat a few of them, so the last few
  // found are kept at hand instead of hashing the key for every renderer.
  struct RecentGroup {
    GroupKey key{nullptr, nullptr, -1};
    Group* group = nullptr;
    bool clearMaterial = false;
  };
  std::array<RecentGroup, 8> recent{};
  Frustum frustum;
  std::size_t recentNext = 0;
  RecentGroup& FindGroup(const Mesh* m, const Material* mat, int level) {
    const GroupKey key{m, mat, level};
    for (RecentGroup& r : recent)
      if (r.group && r.key == key) return r;
    RecentGroup& r = recent[recentNext++ % recent.size()];
    r.key = key;
    r.group = &groups[key];
    r.clearMaterial = IsTransparent(mat, Color::white());
    return r;
  }

  // Sorts this frame's renderers into groups by mesh, material and level of detail, once for
  // all cameras; the detail follows the main camera (none: every model in full).
  void BuildGroups(const View* lodView, bool cull) {
    for (auto& [k, g] : groups) {
      g.instances.clear();
      g.transparent = false;
      g.largest = 0;
    }
    for (auto& [m, c] : casters) c.instances.clear();
    for (auto& [m, g] : gpuMeshes)
      if (g.source.expired()) g.built = false;  // the asset went; its address may come back
    // Materials and meshes may have gone since the last frame, and their addresses come back.
    recent.fill({});
    Vector3 eye, fwd;
    float pxPerUnit = 0;  // at distance 1 (perspective) or anywhere (orthographic)
    if (lodView) {
      eye = lodView->position;
      fwd = lodView->rotation * Vector3::forward();
      pxPerUnit = static_cast<float>(height) * std::fabs(lodView->projection.m[1][1]) * 0.5f;
    }
    cull = cull && lodView;
    if (cull) frustum = Frustum(lodView->projection * lodView->view);
    const Mesh* lastMesh = nullptr;
    GpuMesh* lastGpu = nullptr;
    for (MeshRenderer* r : items.meshes) {
      const Mesh* m = r->ResolveMesh();
      if (!m) {
        if (!r->mesh.empty() && warnedMeshes.insert(r->mesh).second)
          log::Warn("no mesh \"{}\" (used by {}); it is not drawn", r->mesh, r->gameObject().path());
        continue;
      }
      if (m->vertices.empty()) continue;
      // Swarms are runs of the same mesh: skip the table for them.
      GpuMesh& gpu = m == lastMesh ? *lastGpu : Upload(*r, m);
      lastMesh = m;
      lastGpu = &gpu;
      const Matrix4x4& world = r->transform().localToWorldMatrix();
      const float scale = std::sqrt(std::max({world.m[0][0] * world.m[0][0] + world.m[0][1] * world.m[0][1] + world.m[0][2] * world.m[0][2],
                                              world.m[1][0] * world.m[1][0] + world.m[1][1] * world.m[1][1] + world.m[1][2] * world.m[1][2],
                                              world.m[2][0] * world.m[2][0] + world.m[2][1] * world.m[2][1] + world.m[2][2] * world.m[2][2]}));
      const float radius = gpu.radius * scale;
      const Vector3 centre = world.MultiplyPoint3x4(m->bounds.center);
      const bool seen = !cull || frustum.Sees(centre, radius);
      // Out of view, a shadow caster still casts; anything else is left out.
      if (!seen && !r->castShadows) continue;
      int level = 0;
      if (lodView && gpu.use[kLevels - 1] != 0) {
        float depth = lodView->orthographic ? 1.0f : std::max(lodView->nearClip, Vector3::Dot(centre - eye, fwd));
        level = gpu.use[DetailLevelForPixels(radius * pxPerUnit / depth)];
      }
      const Material* mat = r->sharedMaterial.get();
      RecentGroup& found = FindGroup(m, mat, level);
      const bool clear = found.clearMaterial || r->color.a < 0.999f;
      Instance* in = nullptr;
      if (seen) {
        Group& g = *found.group;
        g.mesh = m;
        g.material = mat;
        g.gpu = &gpu.level[level];
        g.impostor = level == kImpostorLevel ? &gpu.impostor : nullptr;
        g.program = g.impostor ? &impostor : (level >= kImpostorLevel - 1 ? &small : &mesh);
        g.largest = std::max(g.largest, radius);
        in = &g.instances.emplace_back();
        FillInstance(*in, world, r->color);
        g.transparent = g.transparent || clear;
      }
      if (r->castShadows && !clear) {
        // The sun's view needs only the outline: the coarsest level of geometry does.
        CasterGroup& c = casters[m];
        c.gpu = &gpu.level[gpu.use[kImpostorLevel - 1]];
        if (in) c.instances.push_back(*in);
        else FillInstance(c.instances.emplace_back(), world, r->color);
      }
    }
    // Meshes unused for a while (a scene that went) give their buffers back.
    for (auto it = gpuMeshes.begin(); it != gpuMeshes.end();) {
      if (++it->second.unusedFrames > 600 || it->second.source.expired()) {
        Release(it->second);
        for (auto g = groups.begin(); g != groups.end();) g = g->first.mesh == it->first ? groups.erase(g) : std::next(g);
        casters.erase(it->first);
        it = gpuMeshes.erase(it);
      } else {
        ++it;
      }
    }
    recent.fill({});
  }

  // The sun's depth of every caster near the main view. The shadowed area is a box around
  // the part of the view within the shadow distance, moved in whole texels so that shadow
  // edges do not crawl as the camera travels.
  void ShadowPass(const View& v, const RenderSettings* rs) {
    shadowThisFrame = false;
    const Light* light = items.light;
    if (!shadowOk || !light || light->intensity <= 0) return;
    std::vector<CasterGroup*>& list = casterList;
    list.clear();
    for (auto& [m, c] : casters)
      if (!c.instances.empty()) list.push_back(&c);
    if (list.empty()) return;
    const RenderSettings defaults;
    float distance = std::min(rs ? rs->shadowDistance : defaults.shadowDistance, v.farClip);
    if (distance <= 0 || (rs && rs->shadowStrength <= 0)) return;
    Vector3 fwd = v.rotation * Vector3::forward();
    Vector3 centre = v.position + fwd * (distance * 0.5f);
    float radius = distance * 0.85f;
    Vector3 dir = light->direction().normalized();
    Quaternion rot = Quaternion::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up());
    shadowTexel = 2 * radius / static_cast<float>(kShadowSize);
    Vector3 local = Quaternion::Inverse(rot) * centre;
    local.x = std::round(local.x / shadowTexel) * shadowTexel;
    local.y = std::round(local.y / shadowTexel) * shadowTexel;
    centre = rot * local;
    const float back = radius + 150;  // casters behind the box (tall buildings) still count
    Matrix4x4 flip;
    flip.m[2][2] = -1;
    Matrix4x4 lightView = flip * Matrix4x4::TRS(centre - dir * back, rot, Vector3::one()).inverse();
    Matrix4x4 lightProj = Matrix4x4::Orthographic(-radius, radius, -radius, radius, 0.1f, back + radius + 50);
    Matrix4x4 lightViewProj = lightProj * lightView;
    Matrix4x4 bias;
    for (int i = 0; i < 3; ++i) {
      bias.m[i][i] = 0.5f;
      bias.m[3][i] = 0.5f;
    }
    shadowMatrix = bias * lightViewProj;

    if (!depth.Use()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);  // thin parts (fins, panels) cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    depth.Set("uLightViewProj", lightViewProj);
    for (CasterGroup* c : list) {
      glBindVertexArray(c->gpu->vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      BindInstanceAttribs(c->first * sizeof(Instance));
      counter.ElementsInstanced(GL_TRIANGLES, c->gpu->count, c->gpu->indexType, static_cast<GLsizei>(c->instances.size()));
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    shadowThisFrame = true;
  }
  GLuint target = 0;  // the framebuffer the frame is drawn into
  std::vector<CasterGroup*> casterList;
  std::vector<Group*> opaqueList, clearList;

  void DrawMeshes(const View& v, const RenderSettings* rs, bool skyAfterOpaque) {
    std::vector<Group*>& opaque = opaqueList;
    std::vector<Group*>& clear = clearList;
    opaque.clear();
    clear.clear();
    bool used[3] = {false, false, false};  // mesh, small, impostor
    for (auto& [k, g] : groups) {
      if (g.instances.empty()) continue;
      (g.transparent || IsTransparent(g.material, Color::white()) ? clear : opaque).push_back(&g);
      used[g.program == &mesh ? 0 : (g.program == &small ? 1 : 2)] = true;
    }
    // Small models first: the big ones behind them (ground, track) then skip shading the
    // pixels already covered. Order does not change the picture.
    std::sort(opaque.begin(), opaque.end(), [](Group* a, Group* b) {
      return a->largest != b->largest ? a->largest < b->largest : a->mesh < b->mesh;
    });
    if (used[2]) SetMeshUniforms(impostor, v, rs, items.light);
    if (used[1]) SetMeshUniforms(small, v, rs, items.light);
    if (used[0]) SetMeshUniforms(mesh, v, rs, items.light);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    DrawGroups(opaque);
    if (skyAfterOpaque) DrawSky(v, rs);
    if (!clear.empty()) {
      // Far groups first, by their farthest instance, so see-through things blend over what
      // is behind them.
      Vector3 fwd = v.rotation * Vector3::forward();
      auto depthOf = [&](Group* g) {
        float d = 0;
        for (auto& in : g->instances) {
          Vector3 p{in.model[12], in.model[13], in.model[14]};
          d = std::max(d, Vector3::Dot(p - v.position, fwd));
        }
        return d;
      };
      std::sort(clear.begin(), clear.end(), [&](Group* a, Group* b) { return depthOf(a) > depthOf(b); });
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      DrawGroups(clear);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
  }

  // Blended things in the world: effects, then world-space texts over them.
  void DrawWorldOverlays(const View& v, const RenderSettings* rs) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    bool fog = rs && rs->fog;
    Matrix4x4 vp = v.projection * v.view;
    batch.Begin(vp, &v.view, fog, rs ? rs->fogColor : Color(), rs ? rs->fogStartDistance : 0, rs ? rs->fogEndDistance : 1);
    DrawEffects(batch, sprites, items, v);
    UiContext ui{batch, sprites, texts, width, height};
    DrawWorldUi(items, ui, v, WorldUiLayer::InTheWorld);
    batch.Flush();
    glDisable(GL_DEPTH_TEST);
    DrawWorldUi(items, ui, v, WorldUiLayer::OverTheWorld);
    batch.End();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

Result<void> Renderer::Init() {
  Impl& s = *impl_;
  // Built when first drawn with: the first frame (a menu) needs few of them.
  s.mesh.Define("mesh", kMeshVertex, kMeshFragment);
  s.small.Define("small mesh", Variant(kMeshVertex, "#define SMALL\n"), Variant(kMeshFragment, "#define SMALL\n"));
  s.impostor.Define("impostor", Variant(kMeshVertex, "#define IMPOSTOR\n#define SMALL\n"), Variant(kMeshFragment, "#define IMPOSTOR\n#define SMALL\n"));
  s.sky.Define("sky", kSkyVertex, kSkyFragment);
  s.depth.Define("shadow depth", kDepthVertex, kDepthFragment);
  if (auto r = s.batch.Init(); !r) return r;
  s.batch.counter = &s.counter;
  s.texts.Init();  // without fonts the game still draws, minus its texts
  glGenBuffers(1, &s.instanceVbo);
  glGenVertexArrays(1, &s.emptyVao);
  s.InitShadows();
  return {};
}

void Renderer::SetViewOverride(std::optional<View> v) { impl_->override = std::move(v); }

const FrameStats& Renderer::lastFrame() const { return impl_->stats; }

void Renderer::Draw(World& world, int width, int height) {
  Impl& s = *impl_;
  s.counter = {};
  s.stats = {};
  s.width = width;
  s.height = height;
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  s.target = static_cast<GLuint>(bound);
  if (s.world != &world) {
    // Another world may define other textures under the same names.
    s.world = &world;
    s.mainTextures.clear();
  }
  CollectScene(world, s.items);
  const RenderSettings* rs = world.TryGet<RenderSettings>();
  std::vector<View> views;
  if (s.override) views.push_back(*s.override);
  else views = SceneViews(world);
  // Detail and shadows follow the camera the player looks through (the others share them).
  auto main = std::find_if(views.begin(), views.end(), [](const View& v) { return v.main; });
  if (main == views.end() && !views.empty()) main = views.begin();
  // With one camera, what it cannot see is left out (another camera might see it).
  s.BuildGroups(main != views.end() ? &*main : nullptr, views.size() == 1);
  s.UploadInstances();
  if (main != views.end()) s.ShadowPass(*main, rs);
  else s.shadowThisFrame = false;
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The game's axes are left-handed; after the z flip of the view, outward faces wind clockwise.
  glFrontFace(GL_CW);
  if (views.empty()) {
    View none;
    none.clear = View::Clear::Color;
    none.background = Color(0.1f, 0.12f, 0.16f);
    s.ClearView(none, rs, true);
  }
  for (std::size_t i = 0; i < views.size(); ++i) {
    bool sky = s.ClearView(views[i], rs, i == 0);
    s.DrawMeshes(views[i], rs, sky);
    s.DrawWorldOverlays(views[i], rs);
  }
  // The interface over everything, in pixels.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  s.batch.Begin(Matrix4x4::Orthographic(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1), nullptr, false, {},
                0, 1);
  UiContext ui{s.batch, s.sprites, s.texts, width, height};
  DrawScreenCanvases(s.items, ui);
  DrawAdsOverlay(world, ui);
  s.batch.End();
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  s.texts.EndFrame();
  glDisable(GL_CULL_FACE);
  s.stats.drawCalls = s.counter.drawCalls;
  s.stats.triangles = s.counter.triangles;
  s.stats.shadowCasters = 0;
  if (s.shadowThisFrame)
    for (auto& [m, c] : s.casters) s.stats.shadowCasters += static_cast<int>(c.instances.size());
}

}  // namespace sg::render
