// The design of one course row: its ring positions, whether it sways, whether it is an
// obstacle row, its neutral-bomb groups and its direction marker. Plain level data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/field_traits.h"
#include "rocketrun/ringvalues.h"

namespace game {

struct ringsaction {
  // Obstacle kind of an obstacle row.
  enum class obs : std::int32_t { normal = 0, BigObs = 1 };
  // Course direction marker.
  enum class levelend : std::int32_t { normal = 0, curveLevel = 1, downLevel = 2 };

  static void Reflect(sg::TypeBuilder<ringsaction>& r);

  std::string name = "Rings";
  std::vector<ringvalues> count;
  bool isAnim = false;
  bool isObs = false;
  obs obsType = obs::normal;
  int bigObsNo = 0;
  levelend levelType = levelend::normal;
  bool hasneutralBombs = false;
  std::vector<int> neutralBomb;
  float neutralBombPos = 0;
};

}  // namespace game

SG_ENUM_NAMES(game::ringsaction::obs, {"normal", game::ringsaction::obs::normal},
              {"BigObs", game::ringsaction::obs::BigObs})
SG_ENUM_NAMES(game::ringsaction::levelend, {"normal", game::ringsaction::levelend::normal},
              {"curveLevel", game::ringsaction::levelend::curveLevel},
              {"downLevel", game::ringsaction::levelend::downLevel})
