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

class BigObstacle : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BigObstacle>& r);

  // The second animator starts this long after the first.
  static constexpr float kOppositeDelay = 3.2f;

  sg::Ref<sg::GameObject> obstacleRoot;
  sg::Ref<sg::Transform> hitPoint;
  std::vector<sg::Ref<sg::Collider>> colliders;
  bool isDelayed = false;
  sg::Ref<sg::Animator> animator;
  sg::Ref<sg::Animator> oppositeAnimator;

  void OnEnable() override;

  void Break();
  void DisableColliders();
  void StartOppositeAnimator();
};

}  // namespace game
