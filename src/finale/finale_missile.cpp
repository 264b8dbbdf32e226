#include "finale/finale_missile.h"

#include <algorithm>

#include "finale/blast_pool.h"
#include "finale/target_building.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game {

void FinaleMissile::Reflect(sg::TypeBuilder<FinaleMissile>& r) {
  r.Field("moveSpeed", &FinaleMissile::moveSpeed).Min(0);
  r.Field("blastPool", &FinaleMissile::blastPool);
  r.Field("session", &FinaleMissile::session);
}

void FinaleMissile::Launch(const std::vector<sg::Vector3>& points, sg::Transform* carried, TargetBuilding* building) {
  target = building;
  waypointIndex_ = 0;
  path.assign(points.begin(), points.end());
  if (path.empty()) path.push_back(transform().position());
  transform().SetPositionAndRotation(path[0], sg::Quaternion::identity());
  if (carried) {
    if (hasBody) {
      // A reused missile keeps the body of its first flight; the new rocket just leaves.
      carried->gameObject().SetActive(false);
    } else {
      hasBody = true;
      carried->SetParent(&transform(), true);
    }
  }
  waypoint_ = path[0];
  flying = true;
  transform().SetParent(nullptr, true);
}

void FinaleMissile::Update() {
  if (!flying) return;
  const int last = static_cast<int>(path.size()) - 1;
  if (waypointIndex_ > last) {
    Impact();
    return;
  }
  sg::Transform& t = transform();
  const float dt = world().time().deltaTime;
  t.SetPosition(sg::Vector3::MoveTowards(t.position(), waypoint_, moveSpeed * dt));
  waypointDistance = sg::Vector3::Distance(t.position(), waypoint_);
  if (waypointIndex_ == last) {
    if (waypointDistance < kArriveLast) ++waypointIndex_;
  } else if (waypointDistance < kArrivePoint) {
    ++waypointIndex_;
    waypoint_ = path[waypointIndex_];
  }
  // Turning over a tenth of a second: each frame closes that share of the remaining turn.
  sg::Vector3 to = waypoint_ - t.position();
  if (to.sqrMagnitude() > 1e-8f) {
    sg::Quaternion aim = sg::Quaternion::LookRotation(to.normalized(), sg::Vector3::up());
    float share = kTurnSeconds > 0 ? std::min(1.0f, dt / kTurnSeconds) : 1.0f;
    t.SetRotation(sg::Quaternion::Slerp(t.rotation(), aim, share));
  }
}

void FinaleMissile::Impact() {
  flying = false;
  sg::Vector3 at = transform().position();
  if (target) target->MissileArrived(at, decidesOutcome, breaksTarget);
  // Pooled missiles need no link of their own to the session: there is one per scene.
  LevelSession* levelSession = session ? session.get() : LevelSession::Instance.get();
  if (blastPool) blastPool->PlayBlast(at, levelSession ? levelSession->rocketModel : 0, true);
  gameObject().SetActive(false);
}

SG_REGISTER_COMPONENT(FinaleMissile)

}  // namespace game
