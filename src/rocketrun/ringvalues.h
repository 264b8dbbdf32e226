// The design of one ring position in a course row: which operation a gate applies to which
// of the swarm's numbers, or that the position shows an obstacle instead. Plain level data.
#pragma once

#include <cstdint>

#include "platform/field_traits.h"

namespace game {

struct ringvalues {
  // Stored as 32-bit integers (or their names) in the course files; keep the numbers.
  enum class action : std::int32_t { add = 0, sub = 1, multiply = 2, divide = 3 };
  // What a gate changes.
  enum class Func : std::int32_t { Levels = 0, Count = 1 };

  static void Reflect(sg::TypeBuilder<ringvalues>& r);

  action Action = action::add;
  Func variations = Func::Levels;
  int Value = 0;
  int obsCount = 1;
  bool isRocket = false;
  float rocketPos = 0;
  bool hasSingleObs = false;
};

}  // namespace game

SG_ENUM_NAMES(game::ringvalues::action, {"add", game::ringvalues::action::add},
              {"sub", game::ringvalues::action::sub}, {"multiply", game::ringvalues::action::multiply},
              {"divide", game::ringvalues::action::divide})
SG_ENUM_NAMES(game::ringvalues::Func, {"Levels", game::ringvalues::Func::Levels},
              {"Count", game::ringvalues::Func::Count})
