// One end-sequence missile: it carries a rocket of the swarm along a bowed path to a target
// building and blasts where the path ends. The end sequence keeps a pool of them; a missile
// takes the first rocket it carries as its body and keeps it for every later flight.
#pragma once

#include <vector>

#include "finale/fwd.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/vecmath.h"
#include "session/fwd.h"

namespace game {

class FinaleMissile : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<FinaleMissile>& r);

  // Waypoints of a path; the end sequence draws this many.
  static constexpr int kPathPoints = 20;
  // How close counts as reached: the last waypoint, and every other one.
  static constexpr float kArriveLast = 0.4f;
  static constexpr float kArrivePoint = 1.0f;
  // The missile turns to face its waypoint over this long.
  static constexpr float kTurnSeconds = 0.1f;

  std::vector<sg::Vector3> path = std::vector<sg::Vector3>(kPathPoints);
  bool flying = false;
  bool hasBody = false;
  float moveSpeed = 20;
  sg::Ref<TargetBuilding> target;
  sg::Ref<BlastPool> blastPool;
  sg::Ref<LevelSession> session;
  bool decidesOutcome = false;
  bool breaksTarget = false;
  float waypointDistance = 0;

  void Update() override;

  // Starts a flight along points at building, carrying a swarm rocket (carried: its visible model).
  void Launch(const std::vector<sg::Vector3>& points, sg::Transform* carried, TargetBuilding* building);

  int WaypointIndex() const { return waypointIndex_; }
  sg::Vector3 Waypoint() const { return waypoint_; }

 private:
  void Impact();

  sg::Vector3 waypoint_;
  int waypointIndex_ = 0;
};

}  // namespace game
