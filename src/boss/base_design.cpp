/*
 * Describes the base record to the reflection system, with zero as each index's lower bound.
 */
#include "boss/base_design.h"

namespace game {

void BaseDesign::Reflect(sg::TypeBuilder<BaseDesign>& r) {
  r.Field("sky", &BaseDesign::sky).Min(0);
  r.Field("boss", &BaseDesign::boss).Min(0);
  r.Field("circling", &BaseDesign::circling).Min(0);
}

SG_REGISTER_STRUCT(BaseDesign)

}  // namespace game
