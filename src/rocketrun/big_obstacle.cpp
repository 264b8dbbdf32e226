/*
 * Arms an obstacle's colliders whenever the component is enabled and, if it is delayed, starts its
 * two animators one after the other; the colliders can later be switched off, or the root object
 * deactivated.
 */
#include "rocketrun/big_obstacle.h"

#include "platform/field_traits.h"

namespace game {

void BigObstacle::Reflect(sg::TypeBuilder<BigObstacle>& r) {
  r.Field("obstacleRoot", &BigObstacle::obstacleRoot).Required();
  r.Field("hitPoint", &BigObstacle::hitPoint);
  r.Field("colliders", &BigObstacle::colliders);
  r.Field("isDelayed", &BigObstacle::isDelayed);
  r.Field("animator", &BigObstacle::animator);
  r.Field("oppositeAnimator", &BigObstacle::oppositeAnimator);
  r.Method("Break", &BigObstacle::Break);
  r.Method("DisableColliders", &BigObstacle::DisableColliders);
  r.Method("StartOppositeAnimator", &BigObstacle::StartOppositeAnimator);
}

void BigObstacle::OnEnable() {
  // Undoes an earlier DisableColliders, so a re-enabled obstacle starts with its colliders on.
  for (auto& c : colliders)
    if (c) c->SetEnabled(true);
  if (isDelayed) {
    if (animator) animator->SetEnabled(true);
    // The method is named by string, so renaming it means changing this and its entry in Reflect
    // together.
    Invoke("StartOppositeAnimator", kOppositeDelay);
  }
}

void BigObstacle::StartOppositeAnimator() {
  if (oppositeAnimator) oppositeAnimator->SetEnabled(true);
}

void BigObstacle::DisableColliders() {
  for (auto& c : colliders)
    if (c) c->SetEnabled(false);
}

void BigObstacle::Break() {
  if (obstacleRoot) obstacleRoot->SetActive(false);
}

SG_REGISTER_COMPONENT(BigObstacle)

}  // namespace game
