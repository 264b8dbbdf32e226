#include "rocketrun/slot_design.h"

#include "platform/field_traits.h"

namespace game {

void SlotDesign::Reflect(sg::TypeBuilder<SlotDesign>& r) {
  r.Field("operation", &SlotDesign::operation);
  r.Field("target", &SlotDesign::target);
  // Negative operands would turn "+" into a silent loss; the gates show the sign themselves.
  r.Field("value", &SlotDesign::value).Min(0);
  r.Field("obstacleParts", &SlotDesign::obstacleParts).Min(0);
  r.Field("hasMissile", &SlotDesign::hasMissile);
  r.Field("missileX", &SlotDesign::missileX);
  r.Field("hasSingleObstacle", &SlotDesign::hasSingleObstacle);
}

SG_REGISTER_STRUCT(SlotDesign)

}  // namespace game
