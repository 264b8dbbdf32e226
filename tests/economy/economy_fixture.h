// A rocket-run level with the upgrade economy, its panel, the win panel's meter and a coin
// flight to a counter, on the tiny game of the session tests: enough to buy upgrades, pay
// rewards and fly coins without a swarm or a course.
#pragma once

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "economy/economy_manager.h"
#include "economy/reward_multiplier_meter.h"
#include "economy/coin_flight.h"
#include "platform/ui_widgets.h"
#include "session/level_fixture.h"
#include "session/prefs_keys.h"

namespace game::test {

// The economy's objects, added to the level scene; prices (50, 100, 150) as in the examples.
inline const char* kEconomyObjects = R"(
  {"name": "Economy", "components": [{"type": "EconomyManager", "priceTable": [50, 100, 150],
     "interface": "/UI", "session": "/GameManager", "upgradePanel": "/Panel",
     "levelUpgradeNumberText": "/Panel/Level/Number", "levelLockedLook": "/Panel/Level/Lock", "levelUnlockedLook": "/Panel/Level/UnLock",
     "levelButtonTransform": "/Panel/Level", "levelButton": "/Panel/Level", "levelPriceText": "/Panel/Level/Price",
     "countUpgradeNumberText": "/Panel/Count/Number", "countLockedLook": "/Panel/Count/Lock", "countUnlockedLook": "/Panel/Count/UnLock",
     "countButtonTransform": "/Panel/Count", "countPriceText": "/Panel/Count/Price",
     "winRewardText": "/WinReward", "perRocketRewardTexts": ["/PerRocket"],
     "coinBursts": ["/Coins/C0", "/Coins/C1", "/Coins/C2"]}]},
  {"name": "Panel", "children": [
     {"name": "Level", "components": [{"type": "Button"}], "children": [
        {"name": "Number", "components": [{"type": "Text"}]}, {"name": "Price", "components": [{"type": "Text"}]},
        {"name": "Lock"}, {"name": "UnLock"}]},
     {"name": "Count", "components": [{"type": "Button"}], "children": [
        {"name": "Number", "components": [{"type": "Text"}]}, {"name": "Price", "components": [{"type": "Text"}]},
        {"name": "Lock"}, {"name": "UnLock"}]}]},
  {"name": "WinReward", "components": [{"type": "Text"}]},
  {"name": "PerRocket", "components": [{"type": "Text"}]},
  {"name": "Coins", "children": [{"name": "C0", "active": false}, {"name": "C1", "active": false}, {"name": "C2", "active": false}]},
  {"name": "Counter", "position": [900, 1800, 0]},
  {"name": "Payouts", "components": [{"type": "ShopPayouts", "payoutFlight": "/Payouts/Flight", "cashCounter": "/Counter",
                                      "noAdsNotice": "/Payouts/NoAds"}],
   "children": [
     {"name": "Flight", "components": [
        {"type": "ParticleSystem", "playOnAwake": false, "looping": false, "duration": 1, "startLifetime": 4,
         "startSpeed": 120, "startSize": 40, "maxParticles": 10, "simulationSpace": "World",
         "emission": {"rateOverTime": 0, "bursts": []}, "shape": {"shapeType": "Sphere", "radius": 30}},
        {"type": "CoinFlight", "particles": "/Payouts/Flight", "coinCount": 20, "flightSeconds": 0.5}]},
     {"name": "NoAds", "active": false, "components": [{"type": "Animator"}]}]},
  {"name": "Meter", "active": false, "components": [{"type": "Animator"}, {"type": "RewardMultiplierMeter", "economy": "/Economy",
     "payouts": "/Payouts", "multipliers": [1, 2, 3], "rewardText": "/Meter/Text", "needleAnimator": "/Meter"}],
   "children": [{"name": "Text", "components": [{"type": "Text"}]}]}
)";

// An event's parameters as "key=value ..." in the order sent, strings quoted.
inline std::string Params(const sg::AdsCall& c) {
  std::string s;
  for (const auto& [k, v] : c.params) {
    s += (s.empty() ? "" : " ") + k + "=";
    std::visit([&](const auto& x) {
      using T = std::decay_t<decltype(x)>;
      if constexpr (std::is_same_v<T, std::string>) s += "'" + x + "'";
      else if constexpr (std::is_same_v<T, bool>) s += x ? "true" : "false";
      else s += std::to_string(x);
    }, v);
  }
  return s;
}

class EconomyFixture : public LevelFixture {
 protected:
  EconomyFixture() {
    std::string level = Level("\"isRocketRun\": true", kEconomyObjects);
    const std::string ui = "\"session\": \"/GameManager\", \"winPanel\"";
    level.replace(level.find(ui), ui.size(), "\"session\": \"/GameManager\", \"economy\": \"/Economy\", \"winPanel\"");
    Write("scenes/level.json", level);
  }

  // Loads the rocket run at this level number with this much cash.
  void Start(int levelNumber, int cash) {
    prefs->SetInt(keys::levelNoPref.name, levelNumber);
    prefs->SetInt(keys::cashPref.name, cash);
    Load("RocketRun");
  }

  EconomyManager& economy() { return *EconomyManager::Instance; }
  std::string TextOf(const char* path) { return Find(path)->GetComponent<sg::Text>()->text; }
  bool Shown(const char* path) { return Find(path)->activeSelf(); }

  // The analytics events of one name, as Params gives them.
  std::vector<std::string> Logged(const std::string& name) const {
    std::vector<std::string> out;
    for (const sg::AdsCall& c : Events(name)) out.push_back(Params(c));
    return out;
  }
};

}  // namespace game::test
