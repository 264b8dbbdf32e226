/*
 * Pins down the conventions of the vector math: which way positive angles turn, the range Euler
 * angles read back in, the order the axes combine, and that a matrix inverse undoes its transform.
 * Vectors are compared component by component within a tolerance.
 */
#include "platform/vecmath.h"

#include <gtest/gtest.h>

namespace sg {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Quaternion, PositivePitchTurnsForwardDown) {
  float h = std::sqrt(0.5f);
  // Forward is (0, 0, 1); 45 degrees of pitch splits it evenly between down and ahead, h being
  // about 0.7071.
  ExpectNear(Quaternion::Euler(45, 0, 0) * Vector3::forward(), {0, -h, h});
  ExpectNear(Quaternion::Euler(-45, 0, 0) * Vector3::up(), {0, h, -h});
  // Travel applied in the own frame: the axis is rotated twice.
  Quaternion down = Quaternion::Euler(45, 0, 0);
  // Two turns of 45 degrees add up to 90, so forward ends straight down.
  ExpectNear(down * (down * Vector3::forward()), {0, -1, 0});
  Quaternion ahead = Quaternion::Euler(-45, 0, 0);
  ExpectNear(ahead * (ahead * -Vector3::up()), {0, 0, 1});
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), {0, 1, 0});
}

TEST(Quaternion, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 in, out;
  } cases[] = {
      {{-10, 0, 0}, {350, 0, 0}},
      {{30, 40, 50}, {30, 40, 50}},
      {{0, -90, 0}, {0, 270, 0}},
      {{-90, 0, 0}, {270, 0, 0}},
      {{10, 370, -20}, {10, 10, 340}},
  };
  // An input of -20 reads back as 340; values this large lose digits in float, hence the wider
  // tolerance.
  for (const Case& c : cases) ExpectNear(Quaternion::Euler(c.in).eulerAngles(), c.out, 1e-2f);
}

TEST(Quaternion, EulerOrderIsZThenXThenY) {
  Quaternion q = Quaternion::Euler(20, 30, 40);
  // The rightmost factor acts first: 40 degrees about forward, then 20 about right, then 30 about
  // up.
  Quaternion manual = Quaternion::AngleAxis(30, Vector3::up()) * Quaternion::AngleAxis(20, Vector3::right()) *
                      Quaternion::AngleAxis(40, Vector3::forward());
  ExpectNear(q * Vector3(1, 2, 3), manual * Vector3(1, 2, 3));
}

TEST(Quaternion, LookRotationPointsForward) {
  Vector3 dir = Vector3(1, -2, 3).normalized();
  ExpectNear(Quaternion::LookRotation(dir) * Vector3::forward(), dir);
}

TEST(Matrix4x4, TrsInverseRoundTrips) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
  Vector3 p{4, -5, 6};
  ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
}

TEST(Mathf, DeltaAngleIsShortestSignedDifference) {
  // The short way from 350 to 10 passes 0, giving 20 rather than -340.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
}

}  // namespace
}  // namespace sg
