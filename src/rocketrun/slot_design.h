// The design of one ring position in a course row: which operation a gate applies to which
// of the swarm's numbers, or that the position shows an obstacle instead. Plain level data.
#pragma once

#include <cstdint>

#include "platform/field_traits.h"

namespace game {

struct SlotDesign {
  // Stored as 32-bit integers (or their names) in the course files; keep the numbers.
  enum class Operation : std::int32_t { Add = 0, Subtract = 1, Multiply = 2, Divide = 3 };
  // What a gate changes.
  enum class Target : std::int32_t { Levels = 0, Count = 1 };

  static void Reflect(sg::TypeBuilder<SlotDesign>& r);

  Operation operation = Operation::Add;
  Target target = Target::Levels;
  int value = 0;
  int obstacleParts = 1;
  bool hasMissile = false;
  float missileX = 0;
  bool hasSingleObstacle = false;
};

}  // namespace game

SG_ENUM_NAMES(game::SlotDesign::Operation, {"Add", game::SlotDesign::Operation::Add},
              {"Subtract", game::SlotDesign::Operation::Subtract}, {"Multiply", game::SlotDesign::Operation::Multiply},
              {"Divide", game::SlotDesign::Operation::Divide})
SG_ENUM_NAMES(game::SlotDesign::Target, {"Levels", game::SlotDesign::Target::Levels},
              {"Count", game::SlotDesign::Target::Count})
