/*
 * Turns a JSON object into a waveSpawner, stopping at the first problem and returning it as text.
 * Key names are checked before values, so an unknown key is reported even when planescount is
 * missing too.
 */
#include "plane/wave_spawner.h"

#include <string>

namespace game {

std::string ParseWaveSpawner(const nlohmann::json& j, waveSpawner& w) {
  if (!j.is_object()) return "a wave plan is an object";
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "planescount" && k != "planesUnlockNo" && k != "fillpercent" && k != "comment")
      return "unknown key \"" + k + "\"";
  }
  // The contains test must come first: j is const, and indexing a const object by a missing key is
  // undefined in this JSON library.
  if (!j.contains("planescount") || !j["planescount"].is_array() || j["planescount"].empty())
    return "planescount: a list of at least one wave is needed";
  // Without the clear, reading [4] into a plan that held [3, 2] would give three waves.
  w.planescount.clear();
  const auto& waves = j["planescount"];
  for (std::size_t i = 0; i < waves.size(); ++i) {
    if (!waves[i].is_number_integer() || waves[i].get<int>() < 0)
      return "planescount[" + std::to_string(i) + "]: expected a count of 0 or more";
    w.planescount.push_back(waves[i].get<int>());
  }
  // An absent optional key leaves the value w came with, 0 in a fresh plan.
  if (j.contains("planesUnlockNo")) {
    if (!j["planesUnlockNo"].is_number_integer() || j["planesUnlockNo"].get<int>() < 0)
      return "planesUnlockNo: expected a shop index of 0 or more";
    w.planesUnlockNo = j["planesUnlockNo"].get<int>();
  }
  if (j.contains("fillpercent")) {
    if (!j["fillpercent"].is_number()) return "fillpercent: expected a number";
    w.fillpercent = j["fillpercent"].get<float>();
  }
  return {};
}

namespace {
void InstallWaveSpawnerKind(sg::AssetStore& store) { store.RegisterKind<waveSpawner>(&ParseWaveSpawner); }
const bool kWaveSpawnerKindInstalled = sg::AssetStore::AddStandardKind(&InstallWaveSpawnerKind);
}  // namespace

}  // namespace game
