/*
 * Binds each field of a course row's design to the string that names it in level data, so a member
 * can be renamed in C++ without touching that string; two fields also get lower bounds.
 */
#include "rocketrun/ringsaction.h"

namespace game {

void ringsaction::Reflect(sg::TypeBuilder<ringsaction>& r) {
  r.Field("name", &ringsaction::name);
  r.Field("count", &ringsaction::count);
  r.Field("isAnim", &ringsaction::isAnim);
  r.Field("isObs", &ringsaction::isObs);
  r.Field("obsType", &ringsaction::obsType);
  r.Field("bigObsNo", &ringsaction::bigObsNo).Min(0);
  r.Field("levelType", &ringsaction::levelType);
  r.Field("hasneutralBombs", &ringsaction::hasneutralBombs);
  r.Field("neutralBomb", &ringsaction::neutralBomb).Min(1);
  r.Field("neutralBombPos", &ringsaction::neutralBombPos);
}

SG_REGISTER_STRUCT(ringsaction)

}  // namespace game
