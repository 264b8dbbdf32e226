/*
 * Registers the three base indices with a minimum of 0; basemanager checks their upper ends.
 */
#include "boss/basespawner.h"

namespace game {

void basespawner::Reflect(sg::TypeBuilder<basespawner>& r) {
  r.Field("skyNo", &basespawner::skyNo).Min(0);
  r.Field("bgNo", &basespawner::bgNo).Min(0);
  r.Field("animNo", &basespawner::animNo).Min(0);
}

SG_REGISTER_STRUCT(basespawner)

}  // namespace game
