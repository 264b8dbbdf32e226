/*
 * Turns the obstacle's colliders and animators on and off; on enable, a delayed obstacle starts
 * its second animator 3.2 seconds after the first.
 */
#include "rocketrun/big_obs.h"

#include "platform/field_traits.h"

namespace game {

void bigObs::Reflect(sg::TypeBuilder<bigObs>& r) {
  r.Field("parentObj", &bigObs::parentObj).Required();
  r.Field("particlePos", &bigObs::particlePos);
  r.Field("colls", &bigObs::colls);
  r.Field("isDelayObs", &bigObs::isDelayObs);
  r.Field("currentAnim", &bigObs::currentAnim);
  r.Field("OppAnim", &bigObs::OppAnim);
  r.Method("Dead", &bigObs::Dead);
  r.Method("DisableColl", &bigObs::DisableColl);
  r.Method("EnableOppAnim", &bigObs::EnableOppAnim);
}

void bigObs::OnEnable() {
  // Undoes an earlier DisableColl, so an obstacle that is switched on again can be hit again.
  for (auto& c : colls)
    if (c) c->SetEnabled(true);
  if (isDelayObs) {
    if (currentAnim) currentAnim->SetEnabled(true);
    // The string must match the method name registered in Reflect.
    Invoke("EnableOppAnim", kOppositeDelay);
  }
}

void bigObs::EnableOppAnim() {
  if (OppAnim) OppAnim->SetEnabled(true);
}

void bigObs::DisableColl() {
  for (auto& c : colls)
    if (c) c->SetEnabled(false);
}

void bigObs::Dead() {
  if (parentObj) parentObj->SetActive(false);
}

SG_REGISTER_COMPONENT(bigObs)

}  // namespace game
