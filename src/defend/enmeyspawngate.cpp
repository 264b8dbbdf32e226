/*
 * Start schedules Action by name, and Action switches the target on, if one is set, before
 * switching off the object that carries this component.
 */
#include "defend/enmeyspawngate.h"

#include "platform/field_traits.h"

namespace game {

void enmeyspawngate::Reflect(sg::TypeBuilder<enmeyspawngate>& r) {
  r.Field("activeObject", &enmeyspawngate::activeObject);
  r.Method("Action", &enmeyspawngate::Action);
}

void enmeyspawngate::Start() { Invoke("Action", kDelay); }

void enmeyspawngate::Action() {
  if (activeObject) activeObject->SetActive(true);
  gameObject().SetActive(false);
}

SG_REGISTER_COMPONENT(enmeyspawngate)

}  // namespace game
