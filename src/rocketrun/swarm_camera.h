// Lets the run cameras rise and pull back as the swarm grows: each camera's follow offset is
// its designed offset times a factor that grows with the logarithm of the rocket count, eased
// towards its target so that a multiply gate moves the view smoothly rather than in a jump.
#pragma once

#include <vector>

#include "platform/camera_rig.h"
#include "platform/component.h"
#include "platform/object.h"
#include "rocketrun/fwd.h"

namespace game {

class SwarmCamera : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<SwarmCamera>& r);

  sg::Ref<SwarmController> swarm;
  std::vector<sg::Ref<sg::VirtualCamera>> cameras;
  // At fullCount rockets (and beyond) the offsets are (1 + pullBack) times as long.
  float pullBack = 0.5f;
  int fullCount = 20000;
  // Seconds in which the factor closes about two thirds of its gap to the target.
  float smoothTime = 0.4f;

  void Start() override;
  void Update() override;

  // The offset factor for count rockets.
  static float Factor(int count, int fullCount, float pullBack);
  float factor() const { return factor_; }

 private:
  std::vector<sg::Vector3> base_;
  float factor_ = 1;
};

}  // namespace game
