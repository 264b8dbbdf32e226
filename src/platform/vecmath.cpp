/*
 * Builds rotations and matrices and converts between their forms. Rotations are made as
 * quaternions from an axis and angle, a look direction or a pair of directions; ToMatrix and
 * FromMatrix carry them to and from 3x3 rows when single entries are needed, as for Euler angles
 * and TRS. World and projection matrices share one column-major layout, so they chain with
 * operator*. The functions keep no state, and several degenerate inputs, such as a zero look
 * direction or a singular matrix, give the identity.
 */
#include "platform/vecmath.h"

namespace sg {
namespace {

// fmod keeps the sign of its input, hence the added turn: -90 becomes 270, while 725 becomes 5.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // fmod can leave a value a hair under 360 that rounds to 360 in float.
  if (r >= 360.0f) r = 0.0f;
  return r;
}

}  // namespace

float Vector3::Angle(Vector3 a, Vector3 b) {
  // The lengths are divided out here, so neither input has to be a unit vector.
  float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
  float d = Mathf::Clamp(Dot(a, b) / denom, -1.0f, 1.0f);
  return std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  Vector3 n = axis.normalized();
  // A quaternion holds half the angle, because rotating a vector applies it twice. 90 degrees
  // about up gives y = w = 0.7071.
  float h = deg * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  Quaternion qx = AngleAxis(xDeg, Vector3::right());
  Quaternion qy = AngleAxis(yDeg, Vector3::up());
  Quaternion qz = AngleAxis(zDeg, Vector3::forward());
  // The rightmost factor acts first, which gives the order z, x, y. eulerAngles relies on this
  // same product, so change both together.
  return qy * qx * qz;
}

Quaternion Quaternion::normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return identity();
  return {x / m, y / m, z / m, w / m};
}

namespace {

// Rotation matrix rows of a unit quaternion.
void ToMatrix(const Quaternion& q, float r[3][3]) {
  // The formulas assume unit length and do not check it. For 90 degrees about y, yy and wy are
  // both 0.5, so the third column is (1, 0, 0): forward turns onto right.
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r[0][0] = 1 - 2 * (yy + zz); r[0][1] = 2 * (xy - wz);     r[0][2] = 2 * (xz + wy);
  r[1][0] = 2 * (xy + wz);     r[1][1] = 1 - 2 * (xx + zz); r[1][2] = 2 * (yz - wx);
  r[2][0] = 2 * (xz - wy);     r[2][1] = 2 * (yz + wx);     r[2][2] = 1 - 2 * (xx + yy);
}

// Expects a pure rotation, without scale or mirroring. Each branch takes the root for a component
// that is well away from zero and divides the off-diagonal terms by it; one fixed formula would
// divide by nearly zero for some rotations.
Quaternion FromMatrix(const float r[3][3]) {
  Quaternion q;
  float trace = r[0][0] + r[1][1] + r[2][2];
  if (trace > 0) {
    // The trace equals 4w² - 1, so s is 4w. The identity has trace 3, giving s = 4 and w = 1.
    float s = std::sqrt(trace + 1.0f) * 2;
    q.w = 0.25f * s;
    q.x = (r[2][1] - r[1][2]) / s;
    q.y = (r[0][2] - r[2][0]) / s;
    q.z = (r[1][0] - r[0][1]) / s;
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    // Here s is 4x. A half turn about x has the diagonal 1, -1, -1 and trace -1, so it lands here
    // with s = 4, x = 1 and w = 0.
    float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2;
    q.w = (r[2][1] - r[1][2]) / s;
    q.x = 0.25f * s;
    q.y = (r[0][1] + r[1][0]) / s;
    q.z = (r[0][2] + r[2][0]) / s;
  } else if (r[1][1] > r[2][2]) {
    float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2;
    q.w = (r[0][2] - r[2][0]) / s;
    q.x = (r[0][1] + r[1][0]) / s;
    q.y = 0.25f * s;
    q.z = (r[1][2] + r[2][1]) / s;
  } else {
    float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2;
    q.w = (r[1][0] - r[0][1]) / s;
    q.x = (r[0][2] + r[2][0]) / s;
    q.y = (r[1][2] + r[2][1]) / s;
    q.z = 0.25f * s;
  }
  return q.normalized();
}

}  // namespace

// Feeding the result to Euler gives the same rotation but not always the same numbers, since asin
// limits pitch to 90 degrees either way: Euler(120, 0, 0) reads back as (60, 180, 180).
Vector3 Quaternion::eulerAngles() const {
  float r[3][3];
  ToMatrix(normalized(), r);
  // R = Ry * Rx * Rz, so r[1][2] = -sin(x).
  float sx = Mathf::Clamp(-r[1][2], -1.0f, 1.0f);
  float ex, ey, ez;
  // Beyond about 89.7 degrees of pitch, cos(x) is so small that both arguments of each atan2 below
  // are mostly rounding noise.
  if (std::fabs(sx) < 0.99999f) {
    ex = std::asin(sx);
    ey = std::atan2(r[0][2], r[2][2]);
    ez = std::atan2(r[1][0], r[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    ex = sx > 0 ? Mathf::PI / 2 : -Mathf::PI / 2;
    // Only one combined angle is left to recover: yaw minus roll when looking straight down, yaw
    // plus roll when looking straight up.
    ey = std::atan2(-r[2][0], r[0][0]);
    ez = 0.0f;
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  // normalized() returns zero for a tiny vector, which has no direction to look along.
  if (f.sqrMagnitude() < 1e-12f) return identity();
  Vector3 rgt = Vector3::Cross(up, f);
  // A zero up vector ends here too. World up serves unless f is within about 8 degrees of
  // vertical; then world forward does, so the new cross product cannot vanish.
  if (rgt.sqrMagnitude() < 1e-12f) {
    // forward parallel to up: pick any perpendicular right.
    rgt = Vector3::Cross(std::fabs(f.y) < 0.99f ? Vector3::up() : Vector3::forward(), f);
  }
  rgt = rgt.normalized();
  // f and rgt are perpendicular unit vectors, so u is one as well. It replaces the caller's up,
  // which may lean towards forward.
  Vector3 u = Vector3::Cross(f, rgt);
  float r[3][3] = {{rgt.x, u.x, f.x}, {rgt.y, u.y, f.y}, {rgt.z, u.z, f.z}};
  return FromMatrix(r);
}

// Lengths do not matter. If either vector is zero, the dot and cross products are zero and the
// last line yields the identity.
Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // For opposite directions the cross product and 1 + d both vanish, so a half turn about any
  // perpendicular axis is used. Crossing with right fails when a lies along x, hence the second
  // try with up.
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // With angle A between the vectors, c has length sin A and w is 1 + cos A; normalizing turns
  // these into sin(A/2) and cos(A/2) without any trigonometry. At 90 degrees both are 1 and become
  // 0.7071.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float cosom = Dot(a, b);
  // q and -q are the same rotation. Negating b when the dot product is negative makes the blend
  // take the shorter way round.
  if (cosom < 0) {
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float s0, s1;
  // Nearly equal rotations make sinom almost zero, so plain linear weights replace the division.
  if (1.0f - cosom > 1e-6f) {
    float omega = std::acos(std::min(cosom, 1.0f));
    float sinom = std::sin(omega);
    s0 = std::sin((1.0f - t) * omega) / sinom;
    s1 = std::sin(t * omega) / sinom;
  } else {
    s0 = 1.0f - t;
    s1 = t;
  }
  return Quaternion{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as equal, which keeps the result within 0 to 180 degrees.
  float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  // Differences below roughly 0.16 degrees count as zero, and RotateTowards then snaps to its
  // target.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // The step becomes a share of the remaining angle: 30 of 90 degrees gives t = 1/3. The cap at 1
  // prevents overshoot; a negative step turns away from the target.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

// Points are scaled first, then rotated, then moved. q must be a unit quaternion, since ToMatrix
// does not normalize it.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  float r[3][3];
  ToMatrix(q, r);
  Matrix4x4 out;
  for (int c = 0; c < 3; ++c) {
    float sc = c == 0 ? s.x : (c == 1 ? s.y : s.z);
    // r is indexed by row and m by column, so the indices swap. Scaling whole columns applies the
    // scale along the object's own axes.
    for (int row = 0; row < 3; ++row) out.m[c][row] = r[row][c] * sc;
    out.m[c][3] = 0;
  }
  out.m[3][0] = t.x;
  out.m[3][1] = t.y;
  out.m[3][2] = t.z;
  out.m[3][3] = 1;
  return out;
}

// View space looks along -z here: w becomes -z, and depth runs from -1 at zNear to 1 at zFar. With
// planes 1 and 3, z = -3 gives 3 over w = 3, which is 1.
Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
  Matrix4x4 p;
  float f = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
  p.m[0][0] = f / aspect;
  p.m[1][1] = f;
  p.m[2][2] = (zFar + zNear) / (zNear - zFar);
  p.m[2][3] = -1.0f;
  p.m[3][2] = 2.0f * zFar * zNear / (zNear - zFar);
  // Clears the 1 left by the identity default, which would otherwise be added to w.
  p.m[3][3] = 0.0f;
  return p;
}

// Maps the box onto -1..1 on each axis. With l = 0 and r = 10 the x scale is 0.2 and the offset
// -1, so 10 maps to 1. Entries not set keep their identity values, leaving w at 1.
Matrix4x4 Matrix4x4::Orthographic(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 p;
  p.m[0][0] = 2.0f / (r - l);
  p.m[1][1] = 2.0f / (t - b);
  p.m[2][2] = -2.0f / (f - n);
  p.m[3][0] = -(r + l) / (r - l);
  p.m[3][1] = -(t + b) / (t - b);
  p.m[3][2] = -(f + n) / (f - n);
  return p;
}

// The product applies o first and then this matrix, so a parent's matrix goes on the left of its
// child's.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k][r] * o.m[c][k];
      out.m[c][r] = s;
    }
  return out;
}

Vector4 Matrix4x4::Multiply(Vector4 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
          m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
          m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = Multiply({p.x, p.y, p.z, 1});
  // A point with w near zero has no finite projection; it is left undivided.
  float w = std::fabs(r.w) > 1e-12f ? r.w : 1.0f;
  return {r.x / w, r.y / w, r.z / w};
}

// Ignores the bottom row, so it suits matrices from TRS and their products but not Perspective.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out translation, as fits directions, but keeps scale, so the length may change.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::inverse() const {
  // General 4x4 inverse (cofactors); matrices here are small in number.
  const float* a = &m[0][0];
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands the determinant along the first column, reusing cofactors already computed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 out;
  // A singular matrix, such as one with a zero scale axis, returns the identity, so callers get no
  // failure signal. A uniform scale below about 2e-7 falls under this limit too.
  if (std::fabs(det) < 1e-20f) return out;
  float invDet = 1.0f / det;
  float* o = &out.m[0][0];
  for (int i = 0; i < 16; ++i) o[i] = inv[i] * invDet;
  return out;
}

}  // namespace sg
