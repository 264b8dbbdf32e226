// Lines and trails as data for the renderer: the missile launcher's aiming arc is a line,
// bullets and rockets leave trails. Widths and colours run from the first point to the last.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/vecmath.h"

namespace sg {

// A polyline through positions; drawn only while the component is enabled.
class LineRenderer : public Component {
 public:
  static void Reflect(TypeBuilder<LineRenderer>& r);

  std::vector<Vector3> positions;  // scene data; in world space, or local when !useWorldSpace
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  bool useWorldSpace = true;
  bool loop = false;  // joins the last point back to the first

  int positionCount() const { return static_cast<int>(positions.size()); }
  // Grows with points at the origin or cuts from the end; a negative count empties the line.
  void SetPositionCount(int count);
  // Index-checked: an index outside [0, positionCount) changes nothing and logs a warning.
  void SetPosition(int index, Vector3 position);
  // Index-checked: outside [0, positionCount) gives the origin and logs a warning.
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& points) { positions = points; }

  // For drawing: the points in world space, and width and colour along the line (t in 0..1).
  std::vector<Vector3> WorldPositions() const;
  float WidthAt(float t) const { return Mathf::Lerp(startWidth, endWidth, t); }
  Color ColorAt(float t) const { return Color::Lerp(startColor, endColor, t); }
};

// A trail behind a moving object: the object's world position is recorded every time it has
// moved minVertexDistance from the last point, and each point lives `time` seconds of scaled
// time. The newest point is last.
class TrailRenderer : public Component {
 public:
  static void Reflect(TypeBuilder<TrailRenderer>& r);

  float time = 5;  // seconds a point lives
  float startWidth = 0.1f;  // at the object
  float endWidth = 0;       // at the oldest point
  Color startColor = Color::white();
  Color endColor = Color(1, 1, 1, 0);
  bool emitting = true;     // false: no new points; the old ones still age out
  float minVertexDistance = 0.1f;

  struct Point {
    Vector3 position;
    double born = 0;  // scaled game time when recorded
  };

  void OnEnable() override;
  void LateUpdate() override;

  // Removes every point.
  void Clear() { points_.clear(); }
  const std::vector<Point>& points() const { return points_; }
  int positionCount() const { return static_cast<int>(points_.size()); }
  // Seconds a point has lived.
  float AgeOf(const Point& p) const;

  float WidthAt(float t) const { return Mathf::Lerp(startWidth, endWidth, t); }
  Color ColorAt(float t) const { return Color::Lerp(startColor, endColor, t); }

 private:
  void DropExpired();

  std::vector<Point> points_;
};

}  // namespace sg
