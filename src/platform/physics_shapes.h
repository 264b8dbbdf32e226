// Collider volumes in world space and the exact tests between them. Trigger contacts only ask
// whether two volumes touch, which these answer in closed form; the general convex solver
// would also work out how deep they overlap, at many times the cost.
#pragma once

#include "platform/collider.h"
#include "platform/vecmath.h"

namespace sg::detail {

// Geometry of a collider in world space, with its world scale applied.
struct WorldShape {
  ColliderShape kind = ColliderShape::Box;
  Vector3 center;
  Quaternion rotation;
  Vector3 half;          // box
  float radius = 0;      // sphere, capsule
  float halfHeight = 0;  // capsule: half the distance between the cap centres
  int axis = 1;          // capsule

  bool SameSize(const WorldShape& o) const {
    return kind == o.kind && half == o.half && radius == o.radius && halfHeight == o.halfHeight && axis == o.axis;
  }
};

Vector3 AxisVector(int axis);
Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p);
// The capsule's core segment (a sphere's is its centre twice).
void SegmentOf(const WorldShape& s, Vector3& a, Vector3& b);
// The point of the volume nearest to p; p itself when inside.
Vector3 ClosestPointOf(const WorldShape& s, Vector3 p);

// True when the volumes share a point; volumes that just touch overlap.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

}  // namespace sg::detail
