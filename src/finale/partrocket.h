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

class partrocket : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<partrocket>& r);

  // Waypoints of a path; the end sequence draws this many.
  static constexpr int kPathPoints = 20;
  // How close counts as reached: the last waypoint, and every other one.
  static constexpr float kArriveLast = 0.4f;
  static constexpr float kArrivePoint = 1.0f;
  // The missile turns to face its waypoint over this long.
  static constexpr float kTurnSeconds = 0.1f;

  std::vector<sg::Vector3> movePoints = std::vector<sg::Vector3>(kPathPoints);
  bool canmove = false;
  bool isFirst = false;
  float moveSpeed = 20;
  sg::Ref<partsDestroyer> pD;
  sg::Ref<explosionParent> eP;
  sg::Ref<gamemanager> gM;
  bool isLast = false;
  bool idestroy = false;
  float distance = 0;

  void Update() override;

  // Starts a flight along movep carrying the swarm rocket obj (its visible model) at PartD.
  void MoveRocket(const std::vector<sg::Vector3>& movep, sg::Transform* obj, partsDestroyer* PartD);

  int moveCount() const { return moveCount_; }
  sg::Vector3 currentTarget() const { return currentTarget_; }

 private:
  void Impact();

  sg::Vector3 currentTarget_;
  int moveCount_ = 0;
};

}  // namespace game
