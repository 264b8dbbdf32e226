// A troop's melee sensor: when an opposing troop's sensor comes into reach, the troop takes
// it as its foe and a puncher starts its swing. A thrower's sensor reaching the base it
// marches on starts its attack on that base from where it stands.
#pragma once

#include <string>

#include "fight/fwd.h"
#include "platform/component.h"
#include "platform/object.h"

namespace game {

class FightCollider : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<FightCollider>& r);

  sg::Ref<troops> Ctroops;
  std::string enemyName;

  void Start() override;
  void OnTriggerEnter(sg::Collider& other) override;
};

}  // namespace game
