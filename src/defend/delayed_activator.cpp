/*
 * Switches target on after kDelay and then its own object off, even without a target; Start
 * schedules Activate by the name Reflect registers.
 */
#include "defend/delayed_activator.h"

#include "platform/field_traits.h"

namespace game {

void DelayedActivator::Reflect(sg::TypeBuilder<DelayedActivator>& r) {
  r.Field("target", &DelayedActivator::target);
  r.Method("Activate", &DelayedActivator::Activate);
}

void DelayedActivator::Start() { Invoke("Activate", kDelay); }

void DelayedActivator::Activate() {
  if (target) target->SetActive(true);
  gameObject().SetActive(false);
}

SG_REGISTER_COMPONENT(DelayedActivator)

}  // namespace game
