#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
out float vDepth;
void main() {
  vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
  gl_Position = uViewProj * w;
  vNormal = mat3(iN0, iN1, iN2) * aNormal;
  vColor = aColor * iColor;
  vWorld = w.xyz;
  vDepth = -(uView * w).z;
}
)";

// Soft wrapped diffuse with a sky/ground ambient and a small highlight: the clean, bright look
// of a casual game rather than a physically exact one.
const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
in float vDepth;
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
out vec4 outColor;
void main() {
  vec4 base = vColor * uMatColor;
  vec3 c;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -uLightDir;
    float wrap = max((dot(n, l) + 0.35) / 1.35, 0.0);
    vec3 amb = uAmbient * (0.85 + 0.25 * n.y);
    vec3 v = normalize(uEye - vWorld);
    vec3 h = normalize(v + l);
    float spec = pow(max(dot(n, h), 0.0), 40.0) * 0.18;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.12;
    c = base.rgb * (amb + uLightColor * wrap) + uLightColor * spec + vec3(rim);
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

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
  int unusedFrames = 0;
};

struct Group {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  GpuMesh* gpu = nullptr;
  std::vector<Instance> instances;
};

struct GroupKey {
  const Mesh* mesh;
  const Material* material;
  bool operator==(const GroupKey&) const = default;
};
struct GroupKeyHash {
  std::size_t operator()(const GroupKey& k) const {
    return std::hash<const void*>()(k.mesh) * 31u ^ std::hash<const void*>()(k.material);
  }
};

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
  Program mesh, sky;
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
  std::vector<Instance> packed;
  std::unordered_set<std::string> warnedMeshes;
  SceneItems items;

  ~Impl() {
    for (auto& [m, g] : gpuMeshes) Release(g);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
  }

  static void Release(GpuMesh& g) {
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    g.vbo = g.vao = 0;
  }

  GpuMesh* Upload(const MeshRenderer& r, const Mesh* m) {
    auto shared = r.meshAsset();
    GpuMesh& g = gpuMeshes[m];
    if (g.vao && g.source.lock() == shared) {
      g.unusedFrames = 0;
      return &g;
    }
    // A new mesh, or a freed one whose address was reused: build afresh.
    Release(g);
    g.source = shared;
    g.unusedFrames = 0;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(MeshVertex)), m->vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    FloatAttrib(0, 3, stride, offsetof(MeshVertex, position));
    FloatAttrib(1, 3, stride, offsetof(MeshVertex, normal));
    FloatAttrib(2, 4, stride, offsetof(MeshVertex, color));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    BindInstanceAttribs(0);
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m->vertices.size());
    return &g;
  }

  static void BindInstanceAttribs(std::size_t base) {
    const GLsizei stride = sizeof(Instance);
    for (int c = 0; c < 4; ++c) FloatAttrib(3 + c, 4, stride, base + offsetof(Instance, model) + c * 16, 1);
    for (int c = 0; c < 3; ++c) FloatAttrib(7 + c, 3, stride, base + offsetof(Instance, normal) + c * 12, 1);
    FloatAttrib(10, 4, stride, base + offsetof(Instance, color), 1);
  }

  void DrawSky(const View& v, const RenderSettings* rs, bool first) {
    const Material* skyMat = rs && rs->skybox ? rs->skybox.get() : nullptr;
    View::Clear clear = v.clear;
    // A sky camera without a sky material shows its background colour.
    if (clear == View::Clear::Sky && !skyMat) clear = View::Clear::Color;
    // Nothing drawn yet under the first camera: a "keep what is there" clear still needs a start.
    if (first && (clear == View::Clear::Depth || clear == View::Clear::Nothing)) clear = View::Clear::Color;
    if (clear == View::Clear::Color) {
      glClearColor(v.background.r, v.background.g, v.background.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      return;
    }
    if (clear == View::Clear::Depth) {
      glClear(GL_DEPTH_BUFFER_BIT);
      return;
    }
    if (clear == View::Clear::Nothing) return;
    glClear(GL_DEPTH_BUFFER_BIT);
    sky.Use();
    sky.Set("uInvViewProj", (v.projection * v.view).inverse());
    sky.Set("uTop", skyMat->color);
    sky.Set("uHorizon", skyMat->color2);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    counter.Arrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
  }

  void SetMeshUniforms(const View& v, const RenderSettings* rs, const Light* light) {
    mesh.Use();
    mesh.Set("uViewProj", v.projection * v.view);
    mesh.Set("uView", v.view);
    mesh.Set("uEye", v.position);
    Vector3 dir = light ? light->direction() : Vector3{0.3f, -0.8f, 0.5f}.normalized();
    Color lc = light ? light->color : Color(1, 1, 1);
    float li = light ? light->intensity : 0.0f;
    mesh.Set("uLightDir", dir.normalized());
    mesh.Set("uLightColor", Vector3{lc.r * li, lc.g * li, lc.b * li});
    Color amb = rs ? rs->ambientLight : Color(0.5f, 0.5f, 0.5f);
    if (!light) amb = Color(std::min(1.0f, amb.r * 1.6f), std::min(1.0f, amb.g * 1.6f), std::min(1.0f, amb.b * 1.6f));
    mesh.Set("uAmbient", Vector3{amb.r, amb.g, amb.b});
    bool fog = rs && rs->fog;
    mesh.Set("uFog", fog ? 1 : 0);
    if (rs) {
      mesh.Set("uFogColor", Vector3{rs->fogColor.r, rs->fogColor.g, rs->fogColor.b});
      mesh.Set("uFogRange", Vector2{rs->fogStartDistance, rs->fogEndDistance});
    }
  }

  void SetMaterial(const Material* m) {
    Color c = m ? m->color : Color::white();
    mesh.Set("uMatColor", c);
    Color e = m ? m->emission : Color::clear();
    mesh.Set("uEmission", Vector3{e.r * e.a, e.g * e.a, e.b * e.a});
    bool lit = !m || m->shader == "lit" || m->shader == "transparent";
    mesh.Set("uLit", lit ? 1 : 0);
  }

  // Uploads the packed instances and issues one instanced draw per group.
  void DrawGroups(std::vector<Group*>& list) {
    packed.clear();
    std::vector<std::size_t> offsets;
    for (Group* g : list) {
      offsets.push_back(packed.size());
      packed.insert(packed.end(), g->instances.begin(), g->instances.end());
    }
    if (packed.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(Instance)), packed.data(), GL_STREAM_DRAW);
    for (std::size_t i = 0; i < list.size(); ++i) {
      Group* g = list[i];
      SetMaterial(g->material);
      glBindVertexArray(g->gpu->vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      BindInstanceAttribs(offsets[i] * sizeof(Instance));
      counter.ArraysInstanced(GL_TRIANGLES, 0, g->gpu->count, static_cast<GLsizei>(g->instances.size()));
      stats.meshInstances += static_cast<int>(g->instances.size());
      ++stats.meshGroups;
    }
    glBindVertexArray(0);
  }

  void DrawMeshes(World& world, const View& v, const RenderSettings* rs) {
    for (auto& [k, g] : groups) g.instances.clear();
    struct Clear {
      GroupKey key;
      float depth;
    };
    std::vector<Clear> transparentOrder;
    Vector3 fwd = v.rotation * Vector3::forward();
    for (MeshRenderer* r : items.meshes) {
      const Mesh* m = r->ResolveMesh();
      if (!m) {
        if (!r->mesh.empty() && warnedMeshes.insert(r->mesh).second)
          log::Warn("no mesh \"{}\" (used by {}); it is not drawn", r->mesh, r->gameObject().path());
        continue;
      }
      if (m->vertices.empty()) continue;
      const Material* mat = r->sharedMaterial.get();
      GroupKey key{m, mat};
      Group& g = groups[key];
      if (!g.gpu) {
        g.mesh = m;
        g.material = mat;
      }
      g.gpu = Upload(*r, m);
      Instance in;
      FillInstance(in, r->transform().localToWorldMatrix(), r->color);
      g.instances.push_back(in);
      (void)fwd;
    }
    std::vector<Group*> opaque, clear;
    for (auto& [k, g] : groups) {
      if (g.instances.empty()) continue;
      (IsTransparent(g.material, Color(1, 1, 1, g.instances[0].color[3])) ? clear : opaque).push_back(&g);
    }
    // Opaque groups by mesh keep vertex state changes down; order does not change the picture.
    std::sort(opaque.begin(), opaque.end(), [](Group* a, Group* b) { return a->mesh < b->mesh; });
    SetMeshUniforms(v, rs, items.light);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    DrawGroups(opaque);
    if (!clear.empty()) {
      // Far groups first, by their nearest... farthest instance, so see-through things blend
      // over what is behind them.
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
    // Meshes unused for a while (a scene that went) give their buffers back.
    for (auto it = gpuMeshes.begin(); it != gpuMeshes.end();) {
      if (++it->second.unusedFrames > 600 || it->second.source.expired()) {
        Release(it->second);
        for (auto g = groups.begin(); g != groups.end();)
          g = g->first.mesh == it->first ? groups.erase(g) : std::next(g);
        it = gpuMeshes.erase(it);
      } else {
        ++it;
      }
    }
    (void)world;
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
    DrawWorldUi(items, ui, v);
    batch.End();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

Result<void> Renderer::Init() {
  Impl& s = *impl_;
  if (auto r = s.mesh.Build("mesh", kMeshVertex, kMeshFragment); !r) return r;
  if (auto r = s.sky.Build("sky", kSkyVertex, kSkyFragment); !r) return r;
  if (auto r = s.batch.Init(); !r) return r;
  s.batch.counter = &s.counter;
  s.texts.Init();  // without fonts the game still draws, minus its texts
  glGenBuffers(1, &s.instanceVbo);
  glGenVertexArrays(1, &s.emptyVao);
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
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The game's axes are left-handed; after the z flip of the view, outward faces wind clockwise.
  glFrontFace(GL_CW);
  CollectScene(world, s.items);
  const RenderSettings* rs = world.TryGet<RenderSettings>();
  std::vector<View> views;
  if (s.override) views.push_back(*s.override);
  else views = SceneViews(world);
  if (views.empty()) {
    View none;
    none.clear = View::Clear::Color;
    none.background = Color(0.1f, 0.12f, 0.16f);
    s.DrawSky(none, rs, true);
  }
  for (std::size_t i = 0; i < views.size(); ++i) {
    s.DrawSky(views[i], rs, i == 0);
    s.DrawMeshes(world, views[i], rs);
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
}

}  // namespace sg::render
