/*
 * Checks ShapesOverlap, the yes-or-no test for boxes, spheres and capsules, in two ways. A table
 * of hand-picked pairs covers touching, near misses and containment, with answers worked out from
 * the geometry. Then thousands of random pairs are compared with a slow distance measure that
 * relies on ClosestPointOf alone. Small builders turn plain numbers into a WorldShape for both
 * tests, and both use the convention that touching counts as overlapping.
 */
#include "platform/physics_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/random.h"

namespace sg::detail {
namespace {

// Takes half extents, so {1, 1, 1} is a box 2 wide, and Euler angles in degrees that turn it about
// its centre.
WorldShape Box(Vector3 c, Vector3 half, Vector3 euler = {}) {
  WorldShape s;
  s.kind = ColliderShape::Box;
  s.center = c;
  s.half = half;
  s.rotation = Quaternion::Euler(euler);
  return s;
}

WorldShape Ball(Vector3 c, float r) {
  WorldShape s;
  s.kind = ColliderShape::Sphere;
  s.center = c;
  s.radius = r;
  return s;
}

// Along y by default: cap centres at c ± halfHeight.
WorldShape Capsule(Vector3 c, float r, float halfHeight, Vector3 euler = {}, int axis = 1) {
  WorldShape s;
  s.kind = ColliderShape::Capsule;
  s.center = c;
  s.radius = r;
  s.halfHeight = halfHeight;
  // The local axis the capsule lies along, 0 to 2 for x to z; the rotation then turns it. Its full
  // length is twice halfHeight plus twice the radius.
  s.axis = axis;
  s.rotation = Quaternion::Euler(euler);
  return s;
}

TEST(PhysicsShapes, HandPickedPairsTouchingNearMissAndInside) {
  struct Case {
    const char* what;
    WorldShape a, b;
    bool overlap;
  };
  // The numbers follow from simple distances. A ball at (1.5, 1.5, 1.5) is 0.5 off the unit box's
  // corner along each axis, 0.866 in all, so radius 0.8 misses and 0.9 hits. A box turned 45
  // degrees reaches 1.414 along x: a neighbour at 2.3 starts at 1.3 and is touched, one at 2.5
  // starts at 1.5 and is clear. Separated pairs keep gaps of 0.01 or more, well above float
  // rounding.
  const Case cases[] = {
      {"spheres touching", Ball({0, 0, 0}, 1), Ball({2, 0, 0}, 1), true},
      {"spheres apart", Ball({0, 0, 0}, 1), Ball({2.01f, 0, 0}, 1), false},
      {"sphere against a box face", Ball({1.5f, 0, 0}, 0.5f), Box({0, 0, 0}, {1, 1, 1}), true},
      {"sphere off a box corner", Ball({1.5f, 1.5f, 1.5f}, 0.8f), Box({0, 0, 0}, {1, 1, 1}), false},
      {"sphere at a box corner", Ball({1.5f, 1.5f, 1.5f}, 0.9f), Box({0, 0, 0}, {1, 1, 1}), true},
      {"sphere deep inside a box", Ball({0.2f, 0, 0}, 0.1f), Box({0, 0, 0}, {5, 5, 5}), true},
      {"box inside a sphere", Box({0, 0, 0}, {0.1f, 0.1f, 0.1f}), Ball({0, 0, 0}, 3), true},
      {"boxes sharing a face", Box({0, 0, 0}, {1, 1, 1}), Box({2, 0, 0}, {1, 1, 1}), true},
      {"boxes apart", Box({0, 0, 0}, {1, 1, 1}), Box({2.02f, 0, 0}, {1, 1, 1}), false},
      {"boxes turned alike, apart", Box({0, 0, 0}, {1, 1, 1}, {0, 45, 0}),
       Box({1.42f + 1.42f + 0.02f, 0, 0}, {1, 1, 1}, {0, 45, 0}), false},
      {"box turned 45 degrees, corner poking in", Box({0, 0, 0}, {1, 1, 1}, {0, 45, 0}), Box({2.3f, 0, 0}, {1, 1, 1}),
       true},
      {"box turned 45 degrees, corner short of the face", Box({0, 0, 0}, {1, 1, 1}, {0, 45, 0}),
       Box({2.5f, 0, 0}, {1, 1, 1}), false},
      // Only the axis across both edges separates these two.
      {"edges crossing at right angles, apart", Box({0, 0, 0}, {1, 1, 1}, {45, 0, 0}),
       Box({0, 2 * 1.4142f + 0.05f, 0}, {1, 1, 1}, {0, 0, 45}), false},
      {"edges crossing at right angles, touching", Box({0, 0, 0}, {1, 1, 1}, {45, 0, 0}),
       Box({0, 2 * 1.4142f - 0.05f, 0}, {1, 1, 1}, {0, 0, 45}), true},
      {"capsule side along a box face", Capsule({1.4f, 0, 0}, 0.5f, 3), Box({0, 0, 0}, {1, 1, 1}), true},
      {"capsule side clear of a box face", Capsule({1.6f, 0, 0}, 0.5f, 3), Box({0, 0, 0}, {1, 1, 1}), false},
      {"capsule passing through a box", Capsule({0, 0, 0}, 0.1f, 4, {90, 0, 0}), Box({0, 0, 0}, {1, 1, 1}), true},
      {"capsule cap reaching a box edge", Capsule({1.3f, 2.8f, 0}, 0.5f, 1.5f, {}, 1), Box({0, 0, 0}, {1, 1, 1}),
       true},
      {"capsule cap short of a box edge", Capsule({1.4f, 2.9f, 0}, 0.5f, 1.5f, {}, 1), Box({0, 0, 0}, {1, 1, 1}),
       false},
      {"capsule slanting past a box corner", Capsule({1.2f, 1.2f, 0}, 0.2f, 2, {0, 0, 45}),
       Box({0, 0, 0}, {1, 1, 1}), false},
      {"capsule slanting over a box corner", Capsule({1.1f, 1.1f, 0}, 0.2f, 2, {0, 0, 45}),
       Box({0, 0, 0}, {1, 1, 1}), true},
      {"parallel capsules touching", Capsule({0, 0, 0}, 0.5f, 2), Capsule({1, 0.5f, 0}, 0.5f, 2), true},
      {"parallel capsules apart", Capsule({0, 0, 0}, 0.5f, 2), Capsule({1.05f, 0.5f, 0}, 0.5f, 2), false},
      {"crossed capsules", Capsule({0, 0, 0}, 0.2f, 2), Capsule({0, 0, 0.35f}, 0.2f, 2, {0, 0, 90}), true},
      {"crossed capsules apart", Capsule({0, 0, 0}, 0.2f, 2), Capsule({0, 0, 0.45f}, 0.2f, 2, {0, 0, 90}), false},
      {"capsule end to end", Capsule({0, 0, 0}, 0.5f, 1), Capsule({0, 3, 0}, 0.5f, 1), true},
      {"capsule along x", Capsule({0, 0, 0}, 0.25f, 2, {}, 0), Ball({2.5f, 0, 0}, 0.3f), true},
      {"sphere beside a capsule's middle", Capsule({0, 0, 0}, 0.5f, 2), Ball({0.9f, 0, 0}, 0.3f), false},
      {"flat capsule is a sphere", Capsule({0, 0, 0}, 1, 0), Box({1.9f, 0, 0}, {1, 1, 1}), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.what;
    // The answer must not depend on argument order, even where the two shapes are of different
    // kinds.
    EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.what << " (other way round)";
  }
}

// Distance of two convex volumes by alternating projections onto each: slow, but built only on
// ClosestPointOf, so it checks the closed forms independently.
float ProjectedDistance(const WorldShape& a, const WorldShape& b) {
  Vector3 p = a.center, q = b.center;
  // Each round moves one point to the nearest spot on the other volume and back. For convex
  // volumes this closes in on the shortest gap, or on a common point if they overlap. It would not
  // hold for a hollow shape.
  for (int i = 0; i < 400; ++i) {
    q = ClosestPointOf(b, p);
    p = ClosestPointOf(a, q);
  }
  // Both points lie in their own volumes, so apart from rounding the result can't be less than the
  // true distance; stopping early can only make it too large.
  return (p - q).magnitude();
}

WorldShape RandomShape(Random& rnd) {
  // Centres within 2 of the origin on each axis, with sizes of a similar scale, give a fair mix of
  // overlapping and separate pairs.
  Vector3 c{rnd.Range(-2.0f, 2.0f), rnd.Range(-2.0f, 2.0f), rnd.Range(-2.0f, 2.0f)};
  Vector3 e{rnd.Range(0.0f, 360.0f), rnd.Range(0.0f, 360.0f), rnd.Range(0.0f, 360.0f)};
  switch (rnd.Range(0, 3)) {
    case 0: return Box(c, {rnd.Range(0.1f, 1.5f), rnd.Range(0.1f, 1.5f), rnd.Range(0.1f, 1.5f)}, e);
    case 1: return Ball(c, rnd.Range(0.1f, 1.5f));
    default: return Capsule(c, rnd.Range(0.1f, 1.0f), rnd.Range(0.0f, 1.5f), e, rnd.Range(0, 3));
  }
}

std::string Describe(const WorldShape& s) {
  // Indexed by the value of the enum, so the order here must match that of ColliderShape.
  const char* kinds[] = {"box", "sphere", "capsule"};
  return std::string(kinds[static_cast<int>(s.kind)]) + " at (" + std::to_string(s.center.x) + ", " +
         std::to_string(s.center.y) + ", " + std::to_string(s.center.z) + ")";
}

TEST(PhysicsShapes, AgreesWithProjectedDistanceOnRandomPairs) {
  // The fixed seed makes a failing pair come up again at the same index.
  Random rnd(7);
  int overlapping = 0, apart = 0;
  for (int i = 0; i < 3000; ++i) {
    WorldShape a = RandomShape(rnd), b = RandomShape(rnd);
    float d = ProjectedDistance(a, b);
    // Pairs within a hair of touching are left to the hand-picked cases.
    if (d > 1e-5f && d < 1e-2f) continue;
    // The projection seldom ends at exactly 0 for volumes that meet, hence the small margin. A
    // distance of 0.000001 counts as overlapping, 0.05 as apart, and 0.003 was skipped above.
    bool expected = d <= 1e-5f;
    (expected ? overlapping : apart)++;
    ASSERT_EQ(ShapesOverlap(a, b), expected) << "pair " << i << ": " << Describe(a) << " and " << Describe(b)
                                             << ", distance " << d;
  }
  // The draw must exercise both answers, or it proves little.
  EXPECT_GT(overlapping, 300);
  // With 3000 draws, each answer must make up more than a tenth of them.
  EXPECT_GT(apart, 300);
}

}  // namespace
}  // namespace sg::detail
