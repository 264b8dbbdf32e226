#include "platform/physics_shapes.h"

#include <algorithm>
#include <cmath>

namespace sg::detail {

namespace {

constexpr float kTiny = 1e-12f;

// Squared distance between segments p1-q1 and p2-q2, from their closest points.
float SegmentSegmentDistance2(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
  float s = 0, t = 0;
  if (a <= kTiny && e <= kTiny) return r.sqrMagnitude();
  if (a <= kTiny) {
    t = Mathf::Clamp01(f / e);
  } else {
    float c = Vector3::Dot(d1, r);
    if (e <= kTiny) {
      s = Mathf::Clamp01(-c / a);
    } else {
      float b = Vector3::Dot(d1, d2);
      float denom = a * e - b * b;
      // Parallel segments: any s will do, the clamping of t below finds the distance.
      s = denom > kTiny * a * e ? Mathf::Clamp01((b * f - c * e) / denom) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = Mathf::Clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = Mathf::Clamp01((b - c) / a);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

float PointBoxDistance2(Vector3 p, Vector3 h) {
  float d2 = 0;
  for (int i = 0; i < 3; ++i) {
    float out = std::fabs(p[i]) - h[i];
    if (out > 0) d2 += out * out;
  }
  return d2;
}

// Squared distance from the segment a + t*d (t in [0, 1]) to the box of half extents h at the
// origin. Between the points where the segment crosses a face plane, the squared distance is
// one quadratic in t (each axis is inside its slab or beyond one face), so each piece has its
// minimum in closed form.
float SegmentBoxDistance2(Vector3 a, Vector3 d, Vector3 h) {
  float cuts[8];
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) <= kTiny) continue;
    for (float side : {-1.0f, 1.0f}) {
      float t = (side * h[i] - a[i]) / d[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  // At most eight cuts: an insertion sort (std::sort here trips a false array-bounds warning
  // in g++ 12 with the sanitizers on).
  for (int k = 1; k < n; ++k) {
    float v = cuts[k];
    int j = k;
    for (; j > 0 && cuts[j - 1] > v; --j) cuts[j] = cuts[j - 1];
    cuts[j] = v;
  }
  float best = PointBoxDistance2(a, h);
  for (int k = 0; k + 1 < n; ++k) {
    float t0 = cuts[k], t1 = cuts[k + 1];
    if (t1 <= t0) continue;
    float mid = 0.5f * (t0 + t1);
    float qa = 0, qb = 0;
    for (int i = 0; i < 3; ++i) {
      float p = a[i] + d[i] * mid;
      if (std::fabs(p) <= h[i]) continue;
      float off = a[i] - (p > 0 ? h[i] : -h[i]);
      qa += d[i] * d[i];
      qb += 2 * d[i] * off;
    }
    float t = qa > 0 ? std::clamp(-qb / (2 * qa), t0, t1) : t0;
    best = std::min(best, PointBoxDistance2(a + d * t, h));
    if (best == 0) break;
  }
  return best;
}

// Separating axes of two boxes: their six face normals and the nine cross products of edges.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
  Vector3 au[3] = {a.rotation * Vector3::right(), a.rotation * Vector3::up(), a.rotation * Vector3::forward()};
  Vector3 bu[3] = {b.rotation * Vector3::right(), b.rotation * Vector3::up(), b.rotation * Vector3::forward()};
  float r[3][3], ar[3][3];
  // The small term keeps near-parallel edge pairs, whose cross product is almost zero, from
  // reporting a separation that is only rounding.
  constexpr float kParallel = 1e-6f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = Vector3::Dot(au[i], bu[j]);
      ar[i][j] = std::fabs(r[i][j]) + kParallel;
    }
  Vector3 d = b.center - a.center;
  float t[3] = {Vector3::Dot(d, au[0]), Vector3::Dot(d, au[1]), Vector3::Dot(d, au[2])};
  const Vector3& ea = a.half;
  const Vector3& eb = b.half;
  for (int i = 0; i < 3; ++i) {
    float rb = eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j];
    float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
      float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
      float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(tl) > ra + rb) return false;
    }
  }
  return true;
}

// A sphere or capsule: its core segment and radius.
bool Round(const WorldShape& s) { return s.kind != ColliderShape::Box; }

}  // namespace

Vector3 AxisVector(int axis) { return axis == 0 ? Vector3::right() : (axis == 1 ? Vector3::up() : Vector3::forward()); }

Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
  Vector3 ab = b - a;
  float len2 = ab.sqrMagnitude();
  if (len2 <= 0) return a;
  float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2);
  return a + ab * t;
}

void SegmentOf(const WorldShape& s, Vector3& a, Vector3& b) {
  if (s.kind != ColliderShape::Capsule) {
    a = b = s.center;
    return;
  }
  Vector3 d = s.rotation * (AxisVector(s.axis) * s.halfHeight);
  a = s.center - d;
  b = s.center + d;
}

Vector3 ClosestPointOf(const WorldShape& s, Vector3 p) {
  switch (s.kind) {
    case ColliderShape::Box: {
      Vector3 l = Quaternion::Inverse(s.rotation) * (p - s.center);
      Vector3 c{Mathf::Clamp(l.x, -s.half.x, s.half.x), Mathf::Clamp(l.y, -s.half.y, s.half.y),
                Mathf::Clamp(l.z, -s.half.z, s.half.z)};
      return s.center + s.rotation * c;
    }
    case ColliderShape::Sphere: {
      Vector3 d = p - s.center;
      float m = d.magnitude();
      return m <= s.radius ? p : s.center + d * (s.radius / m);
    }
    case ColliderShape::Capsule: {
      Vector3 a, b;
      SegmentOf(s, a, b);
      Vector3 q = ClosestOnSegment(a, b, p);
      Vector3 d = p - q;
      float m = d.magnitude();
      return m <= s.radius ? p : q + d * (s.radius / m);
    }
  }
  return p;
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (!Round(a) && !Round(b)) return BoxesOverlap(a, b);
  if (Round(a) && Round(b)) {
    Vector3 p1, q1, p2, q2;
    SegmentOf(a, p1, q1);
    SegmentOf(b, p2, q2);
    float reach = a.radius + b.radius;
    return SegmentSegmentDistance2(p1, q1, p2, q2) <= reach * reach;
  }
  const WorldShape& box = Round(a) ? b : a;
  const WorldShape& round = Round(a) ? a : b;
  Vector3 p, q;
  SegmentOf(round, p, q);
  Quaternion inv = Quaternion::Inverse(box.rotation);
  Vector3 lp = inv * (p - box.center), lq = inv * (q - box.center);
  return SegmentBoxDistance2(lp, lq - lp, box.half) <= round.radius * round.radius;
}

}  // namespace sg::detail
