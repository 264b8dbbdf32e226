// A big obstacle of an obstacle row: it costs the swarm one rocket, and the swarm entering
// its "disable" volume first makes it harmless.
#pragma once

#include <vector>

#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace game {

class bigObs : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<bigObs>& r);

  // The second animator starts this long after the first.
  static constexpr float kOppositeDelay = 3.2f;

  sg::Ref<sg::GameObject> parentObj;
  sg::Ref<sg::Transform> particlePos;
  std::vector<sg::Ref<sg::Collider>> colls;
  bool isDelayObs = false;
  sg::Ref<sg::Animator> currentAnim;
  sg::Ref<sg::Animator> OppAnim;

  void OnEnable() override;

  void Dead();
  void DisableColl();
  void EnableOppAnim();
};

}  // namespace game
