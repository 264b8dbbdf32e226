// The data record of one base: which sky it shows, which boss (with its throwables, picture
// and platform colour) stands at its end, and which circling animation the plane flies for
// the fight. Plain level data, written in the base manager's list.
#pragma once

#include "platform/field_traits.h"

namespace game {

struct basespawner {
  static void Reflect(sg::TypeBuilder<basespawner>& r);

  int skyNo = 0;
  int bgNo = 0;
  int animNo = 0;
};

}  // namespace game
