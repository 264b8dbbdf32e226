// Recycles the bonus level's side scenery: an object tagged "part" that reaches this trigger
// (behind the plane) jumps ahead to its own place among the children of boatPos (water levels)
// or truckPos (road levels), picked by its sibling index.
#pragma once

#include "bonus/fwd.h"
#include "platform/component.h"
#include "platform/object.h"

namespace game {

class SideObjBonusMove : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<SideObjBonusMove>& r);

  sg::Ref<sg::Transform> boatPos;
  sg::Ref<sg::Transform> truckPos;
  sg::Ref<bonusmanager> bM;

  void Start() override;
  void OnTriggerEnter(sg::Collider& other) override;

  bool isBoat() const { return isBoat_; }

 private:
  bool isBoat_ = true;
};

}  // namespace game
