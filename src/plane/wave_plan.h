// The wave plan of one plane level: how many enemy planes each wave sends, which shop plane
// the level unlocks (it also caps the enemy plane types) and the unlock meter's share. A data
// asset: data/assets/waveSpawners.json, or a scene's "assets": {"waveSpawners": {...}}.
//
//   "PlaneLevel1": {"planesPerWave": [3, 2, 3], "unlockedPlane": 0, "meterShare": 0.34}
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets.h"

namespace game {

struct WavePlan {
  std::string name;
  std::vector<int> planesPerWave;  // one entry per wave
  int unlockedPlane = 0;
  float meterShare = 0;
};

// Reads a plan; returns what is wrong ("planesPerWave[1]: ..."), or "".
std::string ParseWavePlan(const nlohmann::json& j, WavePlan& w);

}  // namespace game

template <>
struct sg::AssetKind<game::WavePlan> {
  static constexpr const char* name = "waveSpawners";
};
