// The wave plan of one plane level: how many enemy planes each wave sends, which shop plane
// the level unlocks (it also caps the enemy plane types) and the unlock meter's share. A data
// asset: data/assets/waveSpawners.json, or a scene's "assets": {"waveSpawners": {...}}.
//
//   "PlaneLevel1": {"planescount": [3, 2, 3], "planesUnlockNo": 0, "fillpercent": 0.34}
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets.h"

namespace game {

struct waveSpawner {
  std::string name;
  std::vector<int> planescount;  // one entry per wave
  int planesUnlockNo = 0;
  float fillpercent = 0;
};

// Reads a plan; returns what is wrong ("planescount[1]: ..."), or "".
std::string ParseWaveSpawner(const nlohmann::json& j, waveSpawner& w);

}  // namespace game

template <>
struct sg::AssetKind<game::waveSpawner> {
  static constexpr const char* name = "waveSpawners";
};
