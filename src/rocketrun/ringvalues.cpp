#include "rocketrun/ringvalues.h"

#include "platform/field_traits.h"

namespace game {

void ringvalues::Reflect(sg::TypeBuilder<ringvalues>& r) {
  r.Field("Action", &ringvalues::Action);
  r.Field("variations", &ringvalues::variations);
  // Negative operands would turn "+" into a silent loss; the gates show the sign themselves.
  r.Field("Value", &ringvalues::Value).Min(0);
  r.Field("obsCount", &ringvalues::obsCount).Min(0);
  r.Field("isRocket", &ringvalues::isRocket);
  r.Field("rocketPos", &ringvalues::rocketPos);
  r.Field("hasSingleObs", &ringvalues::hasSingleObs);
}

SG_REGISTER_STRUCT(ringvalues)

}  // namespace game
