// The design of one course row: its ring positions, whether it sways, whether it is an
// obstacle row, its neutral-bomb groups and its direction marker. Plain level data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/field_traits.h"
#include "rocketrun/slot_design.h"

namespace game {

struct RowDesign {
  // Obstacle kind of an obstacle row.
  enum class ObstacleKind : std::int32_t { Ring = 0, Big = 1 };
  // Course direction marker.
  enum class Marker : std::int32_t { None = 0, Curve = 1, BackToNormal = 2 };

  static void Reflect(sg::TypeBuilder<RowDesign>& r);

  std::string name = "Rings";
  std::vector<SlotDesign> slots;
  bool sways = false;
  bool isObstacleRow = false;
  ObstacleKind obstacleKind = ObstacleKind::Ring;
  int bigObstacleStyle = 0;
  Marker marker = Marker::None;
  bool hasNeutralBombs = false;
  std::vector<int> neutralBombGroups;
  float neutralBombX = 0;
};

}  // namespace game

SG_ENUM_NAMES(game::RowDesign::ObstacleKind, {"Ring", game::RowDesign::ObstacleKind::Ring},
              {"Big", game::RowDesign::ObstacleKind::Big})
SG_ENUM_NAMES(game::RowDesign::Marker, {"None", game::RowDesign::Marker::None},
              {"Curve", game::RowDesign::Marker::Curve},
              {"BackToNormal", game::RowDesign::Marker::BackToNormal})
