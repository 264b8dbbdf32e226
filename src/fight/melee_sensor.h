// A troop's melee sensor: when an opposing troop's sensor comes into reach, the troop takes
// it as its foe and a puncher starts its swing. A thrower's sensor reaching the base it
// marches on starts its attack on that base from where it stands.
#pragma once

#include <string>

#include "fight/fwd.h"
#include "platform/component.h"
#include "platform/object.h"

namespace game {

class MeleeSensor : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<MeleeSensor>& r);

  sg::Ref<Troop> troop;
  std::string foeTag;

  void Start() override;
  void OnTriggerEnter(sg::Collider& other) override;
};

}  // namespace game
