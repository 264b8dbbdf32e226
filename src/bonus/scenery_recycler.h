// Recycles the bonus level's side scenery: an object tagged "part" that reaches this trigger
// (behind the plane) jumps ahead to its own place among the children of waterSlots (water levels)
// or roadSlots (road levels), picked by its sibling index.
#pragma once

#include "bonus/fwd.h"
#include "platform/component.h"
#include "platform/object.h"

namespace game {

class SceneryRecycler : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<SceneryRecycler>& r);

  sg::Ref<sg::Transform> waterSlots;
  sg::Ref<sg::Transform> roadSlots;
  sg::Ref<BonusLevelManager> bonusLevel;

  void Start() override;
  void OnTriggerEnter(sg::Collider& other) override;

  bool IsBoat() const { return isBoat_; }

 private:
  bool isBoat_ = true;
};

}  // namespace game
