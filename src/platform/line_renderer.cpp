/*
 * Keeps the points of polylines and of motion trails as plain data to be drawn. A line's points
 * are set by index or all at once and are turned into world space on request. A trail fills
 * itself: its late update first drops the points that have outlived their time, then records the
 * object's position if it has moved far enough from the last point. New points go to the end with
 * the current scaled time, so the list runs from oldest to newest.
 */
#include "platform/line_renderer.h"

#include <algorithm>

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace sg {

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& r) {
  r.Field("positions", &LineRenderer::positions);
  r.Field("startWidth", &LineRenderer::startWidth).Min(0);
  r.Field("endWidth", &LineRenderer::endWidth).Min(0);
  r.Field("startColor", &LineRenderer::startColor);
  r.Field("endColor", &LineRenderer::endColor);
  r.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  r.Field("loop", &LineRenderer::loop);
}

// Clamped before the cast: a count of -3 becomes 0, where the bare cast would ask for an enormous
// size.
void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<std::size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= positionCount()) {
    log::Warn("{}: LineRenderer.SetPosition({}) outside its {} positions", gameObject().path(), index, positionCount());
    return;
  }
  positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    log::Warn("{}: LineRenderer.GetPosition({}) outside its {} positions", gameObject().path(), index, positionCount());
    return Vector3::zero();
  }
  return positions[static_cast<std::size_t>(index)];
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
  // Local points go through the transform as it stands now, so the result is out of date once the
  // object moves.
  if (useWorldSpace) return positions;
  std::vector<Vector3> out;
  out.reserve(positions.size());
  for (const Vector3& p : positions) out.push_back(transform().TransformPoint(p));
  return out;
}

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& r) {
  r.Field("time", &TrailRenderer::time).Min(0);
  r.Field("startWidth", &TrailRenderer::startWidth).Min(0);
  r.Field("endWidth", &TrailRenderer::endWidth).Min(0);
  r.Field("startColor", &TrailRenderer::startColor);
  r.Field("endColor", &TrailRenderer::endColor);
  r.Field("emitting", &TrailRenderer::emitting);
  r.Field("minVertexDistance", &TrailRenderer::minVertexDistance).Min(0);
  r.Method("Clear", &TrailRenderer::Clear);
}

void TrailRenderer::OnEnable() {
  // Where the object was when it was hidden is no part of its trail now.
  DropExpired();
}

// Subtracted in double and narrowed afterwards, so an age stays exact however large the game time
// has grown.
float TrailRenderer::AgeOf(const Point& p) const { return static_cast<float>(world().time().time - p.born); }

void TrailRenderer::DropExpired() {
  const double now = world().time().time;
  const double life = std::max(0.0f, time);
  // With a time of 5, a point born at 10 goes at 15. A time of 0 or less drops every point, even
  // one born this frame.
  std::erase_if(points_, [&](const Point& p) { return now - p.born >= life; });
}

void TrailRenderer::LateUpdate() {
  DropExpired();
  if (!emitting || time <= 0) return;
  const Vector3 here = transform().position();
  // A still object adds nothing, even with no minimum distance.
  const float minDistance = std::max(minVertexDistance, 1e-4f);
  // Measured from the last recorded point, not from last frame's position, so slow movement adds
  // up: at a minimum of 0.1, steps of 0.04 record a point on the third.
  if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minDistance)
    points_.push_back({here, world().time().time});
}

SG_REGISTER_COMPONENT(LineRenderer)
SG_REGISTER_COMPONENT(TrailRenderer)

}  // namespace sg
