/*
 * Turns mesh descriptions in JSON into baked triangle lists, and holds the material, mesh lookup
 * and bounds code of the render components and the parser of a scene's render settings. ParseMesh
 * checks and fills a mesh's parts, then BuildMeshGeometry bakes them at full detail and measures
 * the bounds. BuildMeshDetail needs those bounds to decide which parts a coarser level drops.
 * Shapes are modelled in a small local space and reach the vertex list through PartBuilder, which
 * applies the part's transform and colour. The parsers report failure as a message and success as
 * an empty string. InstallRenderData connects both parsers to a world.
 */
#include "platform/render_data.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/load_context.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace sg {
namespace {

// Shape names as mesh data writes them; the order of Primitive.
constexpr const char* kShapeNames[] = {"cube", "sphere", "hemisphere", "cylinder", "cone", "capsule",
                                       "torus", "arch", "quad", "plane", "wedge", "pyramid"};

// A missing key counts as success and leaves v at its default. On an error v may already hold some
// of the new components, so the caller has to drop the whole part, as ParseMesh does.
std::string ReadVec3(const Json& j, const char* key, Vector3& v) {
  if (!j.contains(key)) return {};
  const Json& a = j.at(key);
  if (!a.is_array() || a.size() != 3) return std::string(key) + ": expected [x, y, z]";
  for (int i = 0; i < 3; ++i) {
    if (!a[i].is_number()) return std::string(key) + ": expected numbers";
    float f = a[i].get<float>();
    // Tested after the conversion to float, because a JSON number such as 1e39 is finite as a
    // double but not as a float.
    if (!std::isfinite(f)) return std::string(key) + ": expected finite numbers";
    v[i] = f;
  }
  return {};
}

std::string ReadFloat(const Json& j, const char* key, float& v, float lo, float hi) {
  if (!j.contains(key)) return {};
  if (!j.at(key).is_number()) return std::string(key) + ": expected a number";
  float f = j.at(key).get<float>();
  // Written as a negated "in range" test so that NaN, which fails both comparisons, is refused
  // too.
  if (!(f >= lo && f <= hi)) return std::string(key) + ": expected a number from " + Json(lo).dump() + " to " + Json(hi).dump();
  v = f;
  return {};
}

std::string ParsePart(const Json& j, MeshPart& p) {
  if (!j.is_object()) return "expected an object";
  static const char* keys[] = {"shape", "position", "rotation", "scale", "color", "segments",
                               "top", "thickness", "arc", "smooth", "comment"};
  // Unknown keys are refused before anything is read, so a misspelt optional key gives an error
  // and not a silent default.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::none_of(std::begin(keys), std::end(keys), [&](const char* k) { return it.key() == k; }))
      return "unknown key \"" + it.key() + "\"";
  if (!j.contains("shape") || !j["shape"].is_string()) return "shape: expected a shape name";
  std::string shape = j["shape"].get<std::string>();
  auto found = std::find_if(std::begin(kShapeNames), std::end(kShapeNames), [&](const char* n) { return shape == n; });
  if (found == std::end(kShapeNames)) {
    std::string all;
    for (const char* n : kShapeNames) all += (all.empty() ? "" : ", ") + std::string(n);
    return "shape: unknown shape \"" + shape + "\" (one of: " + all + ")";
  }
  // The position in the name list becomes the enum value: "cone" is at index 4 and so becomes the
  // fifth Primitive. Adding or moving a shape means changing both lists together.
  p.shape = static_cast<Primitive>(found - std::begin(kShapeNames));
  for (auto* e : {"position", "rotation", "scale"}) {
    Vector3& v = std::string_view(e) == "position" ? p.position : (std::string_view(e) == "rotation" ? p.rotation : p.scale);
    if (auto err = ReadVec3(j, e, v); !err.empty()) return err;
  }
  if (auto err = ReadAssetColor(j, "color", p.color); !err.empty()) return err;
  // Without this key p.segments keeps its default; the builders take a value of 0 or less as
  // "choose a count for the shape".
  if (j.contains("segments")) {
    if (!j["segments"].is_number_integer() || j["segments"].get<int>() < 3 || j["segments"].get<int>() > 64)
      return "segments: expected a whole number from 3 to 64";
    p.segments = j["segments"].get<int>();
  }
  if (auto err = ReadFloat(j, "top", p.top, 0, 1); !err.empty()) return err;
  if (auto err = ReadFloat(j, "thickness", p.thickness, 0.01f, 1); !err.empty()) return err;
  // Zero cannot come from a file, because BuildRing reads an arc of 0 or less as "use the default
  // of the shape".
  if (auto err = ReadFloat(j, "arc", p.arc, 1, 360); !err.empty()) return err;
  if (j.contains("smooth")) {
    if (!j["smooth"].is_boolean()) return "smooth: expected true or false";
    // The field has three states: 1 and 0 are explicit choices, and a negative value leaves the
    // choice to the shape.
    p.smooth = j["smooth"].get<bool>() ? 1 : 0;
  }
  return {};
}

// Bakes one part into the mesh's vertex list. Triangles are oriented so that their winding
// agrees with the outward normal, whatever the part's scale signs.
class PartBuilder {
 public:
  // Both the vertex list and the part are held by reference, so they must outlive the builder.
  // Normals need the inverse of the scale; an axis scaled to almost nothing gets 1e6 in place of a
  // division by zero, so a normal with any real share along that axis ends up pointing along it.
  PartBuilder(std::vector<MeshVertex>& out, const MeshPart& p) : out_(out), part_(p) {
    rot_ = Quaternion::Euler(p.rotation);
    for (int i = 0; i < 3; ++i) {
      float s = p.scale[i];
      inv_[i] = std::fabs(s) < 1e-6f ? 1e6f : 1.0f / s;
    }
  }
  bool smooth(bool byDefault) const { return part_.smooth < 0 ? byDefault : part_.smooth == 1; }

  // A triangle with a normal for each corner (local, unit shape space).
  void Tri(Vector3 a, Vector3 b, Vector3 c, Vector3 na, Vector3 nb, Vector3 nc) {
    MeshVertex v[3] = {Make(a, na), Make(b, nb), Make(c, nc)};
    // The face is measured after the part's transform, since a mirroring scale reverses the
    // winding that the local corners had.
    Vector3 face = Vector3::Cross(v[1].position - v[0].position, v[2].position - v[0].position);
    // The cross product is twice the area, so this drops triangles below about 5e-8 in area.
    // Builders rely on it where corners coincide, for example on the front of an arch whose inner
    // radius is 0.
    if (face.sqrMagnitude() < 1e-14f) return;
    Vector3 hint = v[0].normal + v[1].normal + v[2].normal;
    // Whole vertices are swapped, so each normal stays with its position. Callers may therefore
    // give corners in either winding, but their normals must point outward.
    if (Vector3::Dot(face, hint) < 0) std::swap(v[1], v[2]);
    out_.insert(out_.end(), std::begin(v), std::end(v));
  }
  // A flat triangle facing away from inside (a point the face looks away from).
  void Flat(Vector3 a, Vector3 b, Vector3 c, Vector3 inside) {
    // The cross product gives one of two opposite normals; the one that points away from the
    // inside point is kept. That point must not lie in the triangle's plane, or the sign would
    // decide nothing.
    Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    if (Vector3::Dot(n, a - inside) < 0) n = -n;
    Tri(a, b, c, n, n, n);
  }
  void FlatQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 inside) {
    // The corners must follow the outline in order, as the quad is cut along its a-c diagonal.
    Flat(a, b, c, inside);
    Flat(a, c, d, inside);
  }
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 na, Vector3 nb, Vector3 nc, Vector3 nd) {
    Tri(a, b, c, na, nb, nc);
    Tri(a, c, d, na, nc, nd);
  }

 private:
  MeshVertex Make(Vector3 p, Vector3 n) const {
    MeshVertex v;
    // Scale first, then rotation, then position: the scale acts along the shape's own axes and the
    // position is not turned or stretched.
    v.position = part_.position + rot_ * Vector3::Scale(p, part_.scale);
    // Dividing by the scale keeps a normal perpendicular to a stretched surface. With scale (2, 1,
    // 1), the normal (0.707, 0.707, 0) becomes (0.354, 0.707, 0), or (0.447, 0.894, 0) at unit
    // length.
    v.normal = (rot_ * Vector3::Scale(n, inv_)).normalized();
    v.color = part_.color;
    return v;
  }
  std::vector<MeshVertex>& out_;
  const MeshPart& part_;
  Quaternion rot_;
  Vector3 inv_;
};

// A point on a level circle about y; angle 0 is on +x and the angle grows toward +z. Lathe also
// passes it a profile normal in place of radius and height, which turns that normal around the
// axis.
Vector3 Ring(float angleRad, float radius, float y) { return {std::cos(angleRad) * radius, y, std::sin(angleRad) * radius}; }

void BuildCube(PartBuilder& b) {
  const Vector3 o;
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-0.5f, 0.5f}) {
      Vector3 c[4];
      // The other two axes follow in cyclic order. For axis 1 (y), u is z and w is x, so s = 0.5
      // gives the top face with its four corners in the xz plane.
      int u = (axis + 1) % 3, w = (axis + 2) % 3;
      float su[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, sw[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
      for (int i = 0; i < 4; ++i) {
        c[i][axis] = s;
        c[i][u] = su[i];
        c[i][w] = sw[i];
      }
      b.FlatQuad(c[0], c[1], c[2], c[3], o);
    }
}

// A surface of revolution about y from a profile of (radius, y) points, bottom to top.
void Lathe(PartBuilder& b, const std::vector<Vector2>& profile, int seg, bool smooth) {
  const float step = 2 * Mathf::PI / static_cast<float>(seg);
  for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
    Vector2 p0 = profile[k], p1 = profile[k + 1];
    // The profile's outward normal in the (radius, y) plane.
    Vector2 d = p1 - p0;
    // Turns the profile step a quarter turn toward larger radius. A cone's step from (0.5, -0.5)
    // to (0, 0.5) is (-0.5, 1), giving (1, 0.5): outward and a little up. This holds only for
    // profiles that run from bottom to top.
    Vector2 n2{d.y, -d.x};
    float len = n2.magnitude();
    // Two equal profile points have no direction, and the division below would fail on them.
    if (len < 1e-7f) continue;
    n2 = n2 / len;
    for (int i = 0; i < seg; ++i) {
      float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
      Vector3 v00 = Ring(a0, p0.x, p0.y), v01 = Ring(a1, p0.x, p0.y);
      Vector3 v10 = Ring(a0, p1.x, p1.y), v11 = Ring(a1, p1.x, p1.y);
      if (smooth) {
        // Both edges of a band share its one profile normal, so smooth shading rounds the shape
        // around the axis while neighbouring bands still meet at a visible edge. At a pole one
        // edge shrinks to a point, so a single triangle is made, and its tip takes the normal
        // halfway between the two sides.
        Vector3 n0 = Ring(a0, n2.x, n2.y), n1 = Ring(a1, n2.x, n2.y);
        if (p0.x < 1e-6f) b.Tri(v00, v11, v10, Ring((a0 + a1) / 2, n2.x, n2.y), n1, n0);
        else if (p1.x < 1e-6f) b.Tri(v00, v01, v10, n0, n1, Ring((a0 + a1) / 2, n2.x, n2.y));
        else b.Quad(v00, v01, v11, v10, n0, n1, n1, n0);
      } else {
        // A point on the axis at the band's middle height lies behind the band, which is what Flat
        // needs to find the outward side.
        Vector3 inside{0, (p0.y + p1.y) / 2, 0};
        if (p0.x < 1e-6f) b.Flat(v00, v11, v10, inside);
        else if (p1.x < 1e-6f) b.Flat(v00, v01, v10, inside);
        else b.FlatQuad(v00, v01, v11, v10, inside);
      }
    }
  }
}

void Disk(PartBuilder& b, float radius, float y, bool up, int seg) {
  // A cone's top, or a cylinder narrowed to a point, has no cap to draw.
  if (radius < 1e-6f) return;
  const float step = 2 * Mathf::PI / static_cast<float>(seg);
  Vector3 n{0, up ? 1.0f : -1.0f, 0};
  for (int i = 0; i < seg; ++i) {
    Vector3 a = Ring(step * static_cast<float>(i), radius, y), c = Ring(step * static_cast<float>(i + 1), radius, y);
    b.Tri({0, y, 0}, a, c, n, n, n);
  }
}

// Latitude points of a dome from fromLat to toLat (radians; -pi/2 is the south pole), moved
// up by yShift: spheres, hemispheres and the two ends of a capsule.
void AddDome(std::vector<Vector2>& profile, int rings, float fromLat, float toLat, float yShift) {
  // Includes both ends, so rings steps give rings + 1 points. From 0 to pi/2 in 2 rings: (0.5, 0),
  // (0.354, 0.354), (0, 0.5).
  for (int r = 0; r <= rings; ++r) {
    float lat = fromLat + (toLat - fromLat) * static_cast<float>(r) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(lat), 0.5f * std::sin(lat) + yShift});
  }
}

// Round shapes of a coarser level of detail: half the segments, then five (rings: eight), then
// four (rings: half their floor).
int Coarser(int seg, int level, int floor) {
  if (level <= 0) return seg;
  // The outer min keeps a shape from gaining segments at a coarser level. With 16 segments and a
  // floor of 5, levels 1, 2 and 3 give 8, 5 and 4; a full ring of 32 with a floor of 8 gives 16, 8
  // and 4.
  if (level >= 3) return std::min(seg, floor >= 8 ? std::max(3, floor / 2) : 4);
  return std::min(seg, level == 1 ? std::max(floor, seg / 2) : floor);
}

// Builds a ring around z in the xy plane: a band with flat sides when square is set, else a round
// tube. The arc starts on +x and turns toward +y.
void BuildRing(PartBuilder& b, const MeshPart& p, bool square, int level) {
  float arcDeg = p.arc > 0 ? p.arc : (square ? 180.0f : 360.0f);
  float arc = arcDeg * Mathf::Deg2Rad;
  // The count follows the arc, so a short arc is as finely cut as a full ring: 360 degrees gives
  // 32 segments, 180 gives 16, and 45 gives 4, raised to 6.
  int seg = p.segments > 0 ? p.segments : std::max(6, static_cast<int>(std::ceil(32.0f * arcDeg / 360.0f)));
  // The floor shrinks with the arc too: 8 for a full ring, 4 for a half, and 3 for a quarter,
  // where the share alone would be 2.
  seg = Coarser(seg, level, std::max(3, static_cast<int>(std::ceil(8.0f * arcDeg / 360.0f))));
  float width = Mathf::Clamp(p.thickness, 0.01f, 1.0f) * 0.5f;  // of the radius 0.5
  float outer = 0.5f, inner = std::max(0.0f, outer - width);
  auto at = [](float a, float r, float z) { return Vector3{std::cos(a) * r, std::sin(a) * r, z}; };
  if (square) {
    const float zf = -0.5f, zb = 0.5f;
    bool sm = b.smooth(true);
    for (int i = 0; i < seg; ++i) {
      float a0 = arc * static_cast<float>(i) / static_cast<float>(seg), a1 = arc * static_cast<float>(i + 1) / static_cast<float>(seg);
      Vector3 r0 = at(a0, 1, 0), r1 = at(a1, 1, 0), rm = at((a0 + a1) / 2, 1, 0);
      // Smooth shading takes the radial direction at each end of the segment; flat shading takes
      // the one at its middle for both ends.
      Vector3 n0 = sm ? r0 : rm, n1 = sm ? r1 : rm;
      b.Quad(at(a0, outer, zf), at(a1, outer, zf), at(a1, outer, zb), at(a0, outer, zb), n0, n1, n1, n0);
      // At thickness 1 the inner radius is 0 and there is no inner wall.
      if (inner > 0) b.Quad(at(a0, inner, zf), at(a1, inner, zf), at(a1, inner, zb), at(a0, inner, zb), -n0, -n1, -n1, -n0);
      Vector3 f{0, 0, -1}, k{0, 0, 1};
      b.Quad(at(a0, inner, zf), at(a1, inner, zf), at(a1, outer, zf), at(a0, outer, zf), f, f, f, f);
      b.Quad(at(a0, inner, zb), at(a1, inner, zb), at(a1, outer, zb), at(a0, outer, zb), k, k, k, k);
    }
    for (float a : {0.0f, arc}) {
      // End faces look along the ring's tangent, away from the ring.
      Vector3 t = a == 0 ? Vector3{0, -1, 0} : Vector3{std::sin(a), -std::cos(a), 0};
      b.Quad(at(a, inner, zf), at(a, outer, zf), at(a, outer, zb), at(a, inner, zb), t, t, t, t);
    }
    return;
  }
  // The tube's centre line is moved in by the tube's radius, so the outer rim stays at 0.5. A
  // thickness of 0.3 gives a width of 0.15, a tube of 0.075 and a centre line at 0.425, so the
  // ring spans 0.35 to 0.5.
  float tube = width * 0.5f, major = outer - tube;
  // The tube's cross-section falls to a triangle at the coarsest level; otherwise it has a third
  // of the ring's segments, at least 6.
  int tseg = level >= 3 ? 3 : std::max(6, seg / 3);
  auto point = [&](float a, float t) {
    Vector3 radial = at(a, 1, 0);
    return radial * (major + tube * std::cos(t)) + Vector3{0, 0, tube * std::sin(t)};
  };
  auto normal = [&](float a, float t) { return at(a, 1, 0) * std::cos(t) + Vector3{0, 0, std::sin(t)}; };
  for (int i = 0; i < seg; ++i) {
    float a0 = arc * static_cast<float>(i) / static_cast<float>(seg), a1 = arc * static_cast<float>(i + 1) / static_cast<float>(seg);
    for (int k = 0; k < tseg; ++k) {
      float t0 = 2 * Mathf::PI * static_cast<float>(k) / static_cast<float>(tseg), t1 = 2 * Mathf::PI * static_cast<float>(k + 1) / static_cast<float>(tseg);
      b.Quad(point(a0, t0), point(a1, t0), point(a1, t1), point(a0, t1), normal(a0, t0), normal(a1, t0), normal(a1, t1),
             normal(a0, t1));
    }
  }
  if (arcDeg < 360) {
    for (float a : {0.0f, arc}) {
      Vector3 t = a == 0 ? Vector3{0, -1, 0} : Vector3{std::sin(a), -std::cos(a), 0};
      Vector3 c = at(a, major, 0);
      for (int k = 0; k < tseg; ++k) {
        float t0 = 2 * Mathf::PI * static_cast<float>(k) / static_cast<float>(tseg), t1 = 2 * Mathf::PI * static_cast<float>(k + 1) / static_cast<float>(tseg);
        b.Tri(c, point(a, t0), point(a, t1), t, t, t);
      }
    }
  }
}

bool IsThinFin(const MeshPart& p) {
  // Thin means that the width is under a quarter of the smaller of height and length. Scale (0.1,
  // 1, 0.6) passes, as 0.1 is below 0.15; (0.2, 1, 0.6) does not. Absolute values let mirrored
  // fins pass too.
  return p.shape == Primitive::Wedge && std::fabs(p.scale.x) < 0.25f * std::min(std::fabs(p.scale.y), std::fabs(p.scale.z));
}

void BuildPart(std::vector<MeshVertex>& out, const MeshPart& p, int level = 0) {
  PartBuilder b(out, p);
  // Torus and arch ignore this count and work out their own in BuildRing.
  int seg = Coarser(p.segments > 0 ? p.segments : 16, level, 5);
  if (level >= 2 && IsThinFin(p)) {
    // A thin fin seen small: its side profile, both faces.
    Vector3 a{0, -0.5f, 0.5f}, c{0, -0.5f, -0.5f}, d{0, 0.5f, -0.5f};
    // The same triangle is added twice, with the inside point on either side of it, so it can be
    // seen from both. That makes 2 triangles where the full wedge has 8.
    b.Flat(a, c, d, {-1, 0, 0});
    b.Flat(a, c, d, {1, 0, 0});
    return;
  }
  switch (p.shape) {
    case Primitive::Cube:
      BuildCube(b);
      break;
    case Primitive::Sphere: {
      std::vector<Vector2> profile;
      AddDome(profile, std::max(3, seg / 2), -Mathf::PI / 2, Mathf::PI / 2, 0);
      Lathe(b, profile, seg, b.smooth(true));
      break;
    }
    case Primitive::Hemisphere: {
      std::vector<Vector2> profile;
      AddDome(profile, std::max(2, seg / 4), 0, Mathf::PI / 2, 0);
      Lathe(b, profile, seg, b.smooth(true));
      // The dome is open at its equator, so a disk facing down closes it.
      Disk(b, 0.5f, 0, false, seg);
      break;
    }
    case Primitive::Capsule: {
      // The straight middle comes from joining the two domes' equators.
      std::vector<Vector2> profile;
      // The two domes are centred at y -0.5 and 0.5, so a capsule reaches from -1 to 1: twice the
      // height of a cylinder of the same scale.
      AddDome(profile, std::max(2, seg / 4), -Mathf::PI / 2, 0, -0.5f);
      AddDome(profile, std::max(2, seg / 4), 0, Mathf::PI / 2, 0.5f);
      Lathe(b, profile, seg, b.smooth(true));
      break;
    }
    case Primitive::Cylinder:
    case Primitive::Cone: {
      // For a cylinder, top is the upper radius as a share of the lower one: 0.5 gives a radius of
      // 0.25, and 0 gives the same form as a cone.
      float top = p.shape == Primitive::Cone ? 0.0f : 0.5f * p.top;
      Lathe(b, {{0.5f, -0.5f}, {top, 0.5f}}, seg, b.smooth(true));
      Disk(b, 0.5f, -0.5f, false, seg);
      Disk(b, top, 0.5f, true, seg);
      break;
    }
    case Primitive::Torus:
      BuildRing(b, p, false, level);
      break;
    case Primitive::Arch:
      BuildRing(b, p, true, level);
      break;
    case Primitive::Quad: {
      Vector3 a{-0.5f, -0.5f, 0}, c{0.5f, -0.5f, 0}, d{0.5f, 0.5f, 0}, e{-0.5f, 0.5f, 0};
      // Drawn once for each side, so a quad can be seen from front and back; a plane has only its
      // upper side.
      for (float z : {-1.0f, 1.0f}) {
        Vector3 n{0, 0, z};
        b.Quad(a, c, d, e, n, n, n, n);
      }
      break;
    }
    case Primitive::Plane: {
      Vector3 n{0, 1, 0};
      b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, n, n, n, n);
      break;
    }
    // The slope is the plane y + z = 0, which passes through the origin. The inside point is
    // therefore set below and behind it, at y + z = -0.4; the origin could not tell the slope's
    // two sides apart.
    case Primitive::Wedge: {
      // Corners: bottom front/back, top back; the slope faces +z and up.
      Vector3 inside{0, -0.2f, -0.2f};
      Vector3 lbf{-0.5f, -0.5f, 0.5f}, rbf{0.5f, -0.5f, 0.5f}, lbb{-0.5f, -0.5f, -0.5f}, rbb{0.5f, -0.5f, -0.5f};
      Vector3 ltb{-0.5f, 0.5f, -0.5f}, rtb{0.5f, 0.5f, -0.5f};
      b.FlatQuad(lbf, rbf, rbb, lbb, inside);   // bottom
      b.FlatQuad(lbb, rbb, rtb, ltb, inside);   // back
      b.FlatQuad(lbf, rbf, rtb, ltb, inside);   // slope
      b.Flat(lbf, lbb, ltb, inside);            // sides
      b.Flat(rbf, rbb, rtb, inside);
      break;
    }
    case Primitive::Pyramid: {
      Vector3 apex{0, 0.5f, 0}, inside{0, -0.25f, 0};
      Vector3 c[4] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}};
      for (int i = 0; i < 4; ++i) b.Flat(c[i], c[(i + 1) % 4], apex, inside);
      b.FlatQuad(c[0], c[1], c[2], c[3], inside);
      break;
    }
  }
}

}  // namespace

// Bakes a reduced copy of the mesh into out, replacing what it held. The mesh's bounds must
// already be set by BuildMeshGeometry, as the size limits below are shares of its longest side.
void BuildMeshDetail(const Mesh& m, int level, std::vector<MeshVertex>& out) {
  out.clear();
  // Parts much smaller than the model (rivets, eyes, cockpits) vanish first.
  const Vector3 e = m.bounds.extents;
  const float size = 2 * std::max({e.x, e.y, e.z});
  const int longest = e.x >= e.y && e.x >= e.z ? 0 : (e.y >= e.z ? 1 : 2);
  const float lowEnd = m.bounds.center[longest] - e[longest], highEnd = m.bounds.center[longest] + e[longest];
  for (const MeshPart& p : m.parts) {
    // A part is judged by its largest scale alone, before it is built. In a model 10 units long,
    // parts under 1.2 go from level 2 on.
    float partSize = std::max({std::fabs(p.scale.x), std::fabs(p.scale.y), std::fabs(p.scale.z)});
    if (level >= 2 && partSize < 0.12f * size) continue;
    // Marks where this part's vertices start, so that the part can be measured once built and cut
    // off again.
    const std::size_t first = out.size();
    BuildPart(out, p, level);
    // The fewest triangles keep the big parts and the fins that make the outline (as flat
    // profiles); bands and cockpits go. A part that ends the model along its long axis (a
    // rocket's nozzle) stays: it is what a swarm seen from behind shows, and without it the
    // model would take the colour of whatever lies under it.
    if (level >= 3 && partSize < 0.3f * size && !IsThinFin(p)) {
      // Starting each limit at the opposite end of the model lets the first vertex replace it.
      float lo = highEnd, hi = lowEnd;
      for (std::size_t i = first; i < out.size(); ++i) {
        lo = std::min(lo, out[i].position[longest]);
        hi = std::max(hi, out[i].position[longest]);
      }
      const float near = 0.02f * size;
      // A part goes only if it stays clear of both ends. In a model from -5 to 5 the margin is
      // 0.2: a part from -4.9 to -3 stays, one from -4 to -2 goes.
      if (lo > lowEnd + near && hi < highEnd - near) out.resize(first);
    }
  }
}

void BuildMeshGeometry(Mesh& m) {
  m.vertices.clear();
  for (const MeshPart& p : m.parts) BuildPart(m.vertices, p);
  // Parts scaled to nothing can leave no triangles at all; returning here keeps the code below
  // from reading a first vertex that does not exist.
  if (m.vertices.empty()) {
    m.bounds = {};
    return;
  }
  Vector3 lo = m.vertices[0].position, hi = lo;
  for (const MeshVertex& v : m.vertices) {
    lo = Vector3::Min(lo, v.position);
    hi = Vector3::Max(hi, v.position);
  }
  // Bounds are a centre and half sizes: from -1 to 3 gives centre 1 and extent 2.
  m.bounds = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// On an error m may hold the parts read before the bad one while its vertices have not been
// rebuilt, so a mesh that failed to parse must not be used.
std::string ParseMesh(const Json& j, Mesh& m) {
  if (!j.is_object()) return "expected an object with \"parts\"";
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "parts" && it.key() != "comment") return "unknown key \"" + it.key() + "\"";
  if (!j.contains("parts") || !j["parts"].is_array() || j["parts"].empty()) return "parts: expected a list of parts";
  m.parts.clear();
  for (std::size_t i = 0; i < j["parts"].size(); ++i) {
    // A fresh part each time, so that keys left out fall back to the defaults and not to the
    // previous part's values.
    MeshPart p;
    // The index is put in front of the part's own message, as in "parts[2].segments: expected a
    // whole number from 3 to 64".
    if (auto err = ParsePart(j["parts"][i], p); !err.empty()) return "parts[" + std::to_string(i) + "]." + err;
    m.parts.push_back(p);
  }
  BuildMeshGeometry(m);
  return {};
}

// MeshRenderer -------------------------------------------------------------------------------

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& r) {
  r.Field("mesh", &MeshRenderer::mesh);
  r.Field("material", &MeshRenderer::sharedMaterial);
  // A misspelt model name would draw nothing without a word.
  r.Validate([](MeshRenderer& m, Validator& v) {
    std::string err;
    AssetStore& assets = m.world().assets();
    // An empty name is allowed and means no model. The check is skipped in a world where meshes
    // were not registered, since no name could be found there.
    if (!m.mesh.empty() && assets.HasKind(AssetKind<Mesh>::name) && !assets.Find<Mesh>(m.mesh, err)) v.Error("mesh", err);
  });
  r.Field("color", &MeshRenderer::color);
  r.Field("castShadows", &MeshRenderer::castShadows);
}

// The first call replaces the shared material with a private copy, so changes made through the
// result do not reach other renderers. Later calls return that same copy.
Material& MeshRenderer::material() {
  if (!ownsMaterial_) {
    auto copy = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    copy->name = (sharedMaterial ? sharedMaterial->name : std::string("Default")) + " (Instance)";
    sharedMaterial = std::move(copy);
    ownsMaterial_ = true;
  }
  return *sharedMaterial;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
  sharedMaterial = std::move(m);
  // The new material may be shared, so the next call to material() has to copy it before handing
  // it out for changes.
  ownsMaterial_ = false;
}

// Only the name changes here; ResolveMesh notices the difference on its next call and looks the
// model up then.
void MeshRenderer::SetMesh(std::string name) { mesh = std::move(name); }

const Mesh* MeshRenderer::ResolveMesh() const {
  // The second half covers the first call with an empty name, when both names are equal already.
  // The error text is dropped here because Validate reports it.
  if (resolvedName_ != mesh || (!resolved_ && !warned_)) {
    resolvedName_ = mesh;
    resolved_.reset();
    if (!mesh.empty()) {
      std::string err;
      resolved_ = world().assets().Find<Mesh>(mesh, err);
    }
    // Looked up once per name: an unknown name stays unresolved until the name changes.
    warned_ = true;
  }
  return resolved_.get();
}

// The world box around the turned and scaled local box, not around the vertices, so it can be
// larger than the model: a sphere of radius 0.5 turned 45 degrees about y gets extents of about
// 0.707 in x and z. Without a mesh it is a single point at the object's position.
Bounds MeshRenderer::bounds() const {
  const Mesh* m = ResolveMesh();
  const Matrix4x4& w = transform().localToWorldMatrix();
  if (!m) return {w.GetPosition(), {}};
  Vector3 lo, hi;
  for (int i = 0; i < 8; ++i) {
    Vector3 e = m->bounds.extents;
    // The three bits of i pick the signs: i = 5 is binary 101 and gives +x, -y, +z.
    Vector3 corner = m->bounds.center + Vector3{i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z};
    Vector3 p = w.MultiplyPoint3x4(corner);
    lo = i == 0 ? p : Vector3::Min(lo, p);
    hi = i == 0 ? p : Vector3::Max(hi, p);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

SG_REGISTER_COMPONENT(MeshRenderer)

// ParticleSystemRenderer -------------------------------------------------------------------------

void ParticleSystemRenderer::Reflect(TypeBuilder<ParticleSystemRenderer>& r) {
  r.Field("sprite", &ParticleSystemRenderer::sprite);
  r.Field("additive", &ParticleSystemRenderer::additive);
}

SG_REGISTER_COMPONENT(ParticleSystemRenderer)

// Light ----------------------------------------------------------------------------------------

void Light::Reflect(TypeBuilder<Light>& r) {
  r.Field("color", &Light::color);
  r.Field("intensity", &Light::intensity).Min(0);
}

Vector3 Light::direction() const { return transform().forward(); }

SG_REGISTER_COMPONENT(Light)

// RenderSettings ---------------------------------------------------------------------------------

std::string RenderSettings::Parse(const Json& render, const std::string& file, AssetStore& assets, RenderSettings& out) {
  const std::string where = file + ": settings.render";
  if (!render.is_object()) return where + ": expected an object";
  static const char* keys[] = {"skybox",       "fog",         "fogColor",       "fogStartDistance", "fogEndDistance",
                               "ambientLight", "shadowDistance", "shadowStrength", "comment"};
  for (auto it = render.begin(); it != render.end(); ++it)
    if (std::none_of(std::begin(keys), std::end(keys), [&](const char* k) { return it.key() == k; }))
      return where + ": unknown key \"" + it.key() + "\"";
  // Values are gathered in a local copy with defaults, so an error at any later key leaves out as
  // it was.
  RenderSettings s;
  // A null skybox is accepted and means the same as leaving the key out.
  if (render.contains("skybox") && !render["skybox"].is_null()) {
    if (!render["skybox"].is_string()) return where + ".skybox: expected the name of a material";
    std::string err;
    s.skybox = assets.Find<Material>(render["skybox"].get<std::string>(), err);
    if (!s.skybox) return where + ".skybox: " + err;
  }
  if (render.contains("fog")) {
    if (!render["fog"].is_boolean()) return where + ".fog: expected true or false";
    s.fog = render["fog"].get<bool>();
  }
  for (auto* key : {"fogColor", "ambientLight"})
    if (auto err = ReadAssetColor(render, key, std::string_view(key) == "fogColor" ? s.fogColor : s.ambientLight); !err.empty())
      return where + "." + err;
  constexpr float kFar = 1e7f;
  if (auto err = ReadFloat(render, "fogStartDistance", s.fogStartDistance, 0, kFar); !err.empty()) return where + "." + err;
  if (auto err = ReadFloat(render, "fogEndDistance", s.fogEndDistance, 0, kFar); !err.empty()) return where + "." + err;
  // Checked once both are read, since either may be a default: a file that sets only the start can
  // fail here if it lies beyond the default end. It applies even with fog switched off.
  if (s.fogEndDistance <= s.fogStartDistance) return where + ".fogEndDistance: must be greater than fogStartDistance";
  if (auto err = ReadFloat(render, "shadowDistance", s.shadowDistance, 0, 1000); !err.empty()) return where + "." + err;
  if (auto err = ReadFloat(render, "shadowStrength", s.shadowStrength, 0, 1); !err.empty()) return where + "." + err;
  out = std::move(s);
  return {};
}

RenderSettings& InstallRenderData(World& world) {
  // A second call returns the settings already installed and registers nothing twice.
  if (auto* existing = world.TryGet<RenderSettings>()) return *existing;
  world.assets().RegisterKind<Mesh>(&ParseMesh);
  RenderSettings& rs = world.Install(std::make_unique<RenderSettings>());
  // The first callback parses a scene's "render" section, the second applies it. With no value the
  // second puts the defaults back, so one scene's fog or skybox does not carry over into the next.
  // It assigns into the installed object, so the reference returned below stays valid. Both
  // callbacks hold the world by reference and must not be called after it is gone.
  world.scenes().AddSettingsSection<RenderSettings>(
      "render",
      [&world](const Json& render, const std::string& file, RenderSettings& out) {
        return RenderSettings::Parse(render, file, world.assets(), out);
      },
      [&world](const std::optional<RenderSettings>& value) { world.Get<RenderSettings>() = value ? *value : RenderSettings{}; });
  return rs;
}

}  // namespace sg
