// What the finale asks of the upgrade economy: the level's coin reward, fixed from the run
// power when the swarm reaches the end zone, and the coin burst where a target breaks apart.
// The economy component implements this; the finale finds it on its eM link and skips both
// calls when the link is empty or the object carries no such component.
#pragma once

#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/vecmath.h"

namespace game {

class FinaleEconomy {
 public:
  virtual ~FinaleEconomy() = default;
  virtual void SetReward(float currentpower, bool isbase) = 0;
  virtual void PlayMoneyParticle(sg::Vector3 Pos) = 0;
};

// The economy on the linked object, or null.
FinaleEconomy* EconomyOf(const sg::Ref<sg::GameObject>& eM);

}  // namespace game
