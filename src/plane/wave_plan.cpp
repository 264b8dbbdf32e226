/*
 * Checks a JSON object and copies it into a WavePlan, returning the first problem as text or an
 * empty string. Fields are written as they pass, so after an error the plan may be partly filled.
 * The parser is handed to the asset store through a static initializer.
 */
#include "plane/wave_plan.h"

#include <cstdint>
#include <limits>
#include <string>

namespace game {

namespace {
// A whole number from 0 that an int holds (a larger one would wrap when read).
bool IsCount(const nlohmann::json& v) {
  // The JSON library stores parsed non-negative integers as unsigned, so counts from a file take
  // this branch; 3000000000 exceeds 2147483647 and is refused.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  // Negative numbers and signed values set from code arrive here.
  return v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= std::numeric_limits<int>::max();
}
}  // namespace

std::string ParseWavePlan(const nlohmann::json& j, WavePlan& w) {
  if (!j.is_object()) return "a wave plan is an object";
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    // Refusing unknown keys exposes a misspelt optional key, which would otherwise just leave its
    // default in place.
    if (k != "planesPerWave" && k != "unlockedPlane" && k != "meterShare" && k != "comment")
      return "unknown key \"" + k + "\"";
  }
  if (!j.contains("planesPerWave") || !j["planesPerWave"].is_array() || j["planesPerWave"].empty())
    return "planesPerWave: a list of at least one wave is needed";
  w.planesPerWave.clear();
  const auto& waves = j["planesPerWave"];
  for (std::size_t i = 0; i < waves.size(); ++i) {
    // A wave of no planes would never end: only a plane's death moves the waves on.
    if (!IsCount(waves[i]) || waves[i].get<int>() < 1)
      return "planesPerWave[" + std::to_string(i) + "]: expected a count of 1 or more";
    w.planesPerWave.push_back(waves[i].get<int>());
  }
  if (j.contains("unlockedPlane")) {
    if (!IsCount(j["unlockedPlane"])) return "unlockedPlane: expected a shop index of 0 or more";
    w.unlockedPlane = j["unlockedPlane"].get<int>();
  }
  if (j.contains("meterShare")) {
    const auto& f = j["meterShare"];
    // The negated range test also refuses NaN, for which both comparisons are false.
    if (!f.is_number() || !(f.get<double>() >= 0 && f.get<double>() <= 1))
      return "meterShare: expected a share from 0 to 1";
    w.meterShare = f.get<float>();
  }
  return {};
}

namespace {
void InstallWavePlanKind(sg::AssetStore& store) { store.RegisterKind<WavePlan>(&ParseWavePlan); }
const bool kWavePlanKindInstalled = sg::AssetStore::AddStandardKind(&InstallWavePlanKind);
}  // namespace

}  // namespace game
