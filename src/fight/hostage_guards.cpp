/*
 * Turns guard i towards point i, once at start and again on request; Start has to count the guards
 * first, as FaceGuards stops at that count.
 */
#include "fight/hostage_guards.h"

#include "defend/ground_person.h"
#include "platform/field_traits.h"
#include "platform/transform.h"

namespace game {

void HostageGuards::Reflect(sg::TypeBuilder<HostageGuards>& r) {
  r.Field("facePoints", &HostageGuards::facePoints);
  r.Field("guards", &HostageGuards::guards);
  r.Method("FaceGuards", &HostageGuards::FaceGuards);
}

void HostageGuards::Start() {
  guardCount_ = static_cast<int>(guards.size());
  FaceGuards();
}

void HostageGuards::FaceGuards() {
  for (int i = 0; i < static_cast<int>(facePoints.size()) && i < guardCount_; ++i) {
    GroundPerson* guard = guards[static_cast<std::size_t>(i)].get();
    sg::Transform* point = facePoints[static_cast<std::size_t>(i)].get();
    if (!guard || !point) continue;
    sg::Transform& t = guard->transform();
    // A guard standing on its point has no direction to look in, so it keeps its rotation.
    if (sg::Vector3::Distance(t.position(), point->position()) > 1e-4f) t.LookAt(point->position());
  }
}

SG_REGISTER_COMPONENT(HostageGuards)

}  // namespace game
