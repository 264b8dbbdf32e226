/*
 * Registers the fields of a row design, which is plain data without behaviour of its own.
 */
#include "rocketrun/row_design.h"

namespace game {

void RowDesign::Reflect(sg::TypeBuilder<RowDesign>& r) {
  // The strings are independent of the C++ members, so renaming a member does not change the
  // registered name.
  r.Field("name", &RowDesign::name);
  r.Field("slots", &RowDesign::slots);
  r.Field("sways", &RowDesign::sways);
  r.Field("isObstacleRow", &RowDesign::isObstacleRow);
  r.Field("obstacleKind", &RowDesign::obstacleKind);
  r.Field("bigObstacleStyle", &RowDesign::bigObstacleStyle).Min(0);
  r.Field("marker", &RowDesign::marker);
  r.Field("hasNeutralBombs", &RowDesign::hasNeutralBombs);
  r.Field("neutralBombGroups", &RowDesign::neutralBombGroups).Min(1);
  r.Field("neutralBombX", &RowDesign::neutralBombX);
}

SG_REGISTER_STRUCT(RowDesign)

}  // namespace game
