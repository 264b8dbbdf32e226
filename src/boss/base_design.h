// The data record of one base: which sky it shows, which boss (with its throwables, picture
// and platform colour) stands at its end, and which circling animation the plane flies for
// the fight. Plain level data, written in the base level manager's list.
#pragma once

#include "platform/field_traits.h"

namespace game {

struct BaseDesign {
  static void Reflect(sg::TypeBuilder<BaseDesign>& r);

  int sky = 0;
  int boss = 0;
  int circling = 0;
};

}  // namespace game
