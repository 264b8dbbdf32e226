// The formation's obstacle volume: a trigger box on its own kinematic body under the rocket
// parent that the swarm sizes to the rockets' footprint, so that an obstacle touching any
// rocket the player sees costs what touching the swarm costs. It answers obstacles only; gates,
// missiles and neutral bombs keep meeting the swarm's own volume.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "rocketrun/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class SwarmHull : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<SwarmHull>& r);

  sg::Ref<SwarmController> swarm;

  void OnTriggerEnter(sg::Collider& other) override;
};

}  // namespace game
