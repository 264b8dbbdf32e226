// Saved values that the game never writes (beyond what its purchases, stocks or tables allow, or
// so large that the next +1 would overflow) are read as the nearest valid value, with one line
// that names the key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <sstream>

#include "boss/base_level_manager.h"
#include "common/test_world.h"
#include "economy/economy_manager.h"
#include "economy/unlock_meter.h"
#include "economy/reward_fill_meter.h"
#include "fight/troop_fight_manager.h"
#include "platform/render_data.h"
#include "session/level_session.h"
#include "session/prefs_keys.h"

namespace sg::reliability {
namespace {

namespace keys = game::keys;
using game::BaseLevelManager;
using game::EconomyManager;
using game::TroopFightManager;
using game::LevelSession;

// The session manager, the upgrade economy and a base level manager of three bases.
constexpr const char* kScene = R"({"objects": [
  {"name": "GM", "components": [{"type": "LevelSession"}]},
  {"prefab": "Economy"},
  {"name": "Base", "components": [{"type": "BaseLevelManager", "backgrounds": ["Models/B0", "Models/B1", "Models/B2"]}],
   "children": [{"name": "Models", "active": false,
                 "children": [{"name": "B0"}, {"name": "B1"}, {"name": "B2"}]}]}]})";

std::string ShippedScene(const std::string& file) {
  std::ifstream in(sg::test::DataDir() + "/scenes/" + file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Saved {
  std::string key;
  int value;
};

struct Case {
  const char* what;
  std::vector<Saved> saved;
  std::function<int(sg::World&)> read;
  int expected;
};

template <typename T>
T& Only(sg::World& w) {
  T* c = w.FindObjectOfType<T>(true);
  EXPECT_NE(c, nullptr);
  return *c;
}

int Count(sg::World& w) { return Only<EconomyManager>(w).startCount; }
int Level(sg::World& w) { return Only<EconomyManager>(w).startLevel; }
int CountUpgrades(sg::World& w) { return Only<EconomyManager>(w).countUpgrades; }
int Model(sg::World& w) { return Only<LevelSession>(w).rocketModel; }
int Loop(sg::World& w) { return Only<BaseLevelManager>(w).loopBase; }

constexpr int kMostUpgrades = INT_MAX / EconomyManager::kLevelStep - 1;

TEST(SavedBoundsTest, ValuesTheGameNeverWritesReadAsTheNearestValidOne) {
  const Case cases[] = {
      {"a start count beyond the count upgrades bought",
       {{keys::currentCountPref.name, INT_MAX}, {keys::rocketCountLevelPref.name, 4}},
       Count,
       5},
      {"a start count the purchases made stays",
       {{keys::currentCountPref.name, 5}, {keys::rocketCountLevelPref.name, 4}},
       Count,
       5},
      {"a start count below one rocket", {{keys::currentCountPref.name, -3}}, Count, 1},
      {"a start level beyond ten per level upgrade",
       {{keys::currentLevelPref.name, 1000}, {keys::rocketUpgradeLevelPref.name, 3}},
       Level,
       30},
      {"a start level without any level upgrade", {{keys::currentLevelPref.name, 50}}, Level, 1},
      {"upgrades bought so many that the next purchase would overflow",
       {{keys::rocketCountLevelPref.name, INT_MAX}},
       CountUpgrades,
       kMostUpgrades},
      {"negative upgrades bought", {{keys::rocketCountLevelPref.name, INT_MIN}}, CountUpgrades, 0},
      {"a rocket model far beyond any model", {{keys::rocketNoPref.name, INT_MAX}}, Model, INT_MAX / 2},
      {"a negative rocket model", {{keys::rocketNoPref.name, -7}}, Model, 0},
      {"a base loop beyond the bases", {{keys::bossRandomLevelNoPref.name, INT_MAX}}, Loop, 2},
      {"a base loop below 'not looping yet'", {{keys::bossRandomLevelNoPref.name, -5}, {keys::levelNoPref.name, 0}}, Loop, -1},
  };
  for (const Case& c : cases) {
    sg::test::TestWorld w;
    sg::InstallRenderData(*w);
    for (const Saved& s : c.saved) w->prefs().SetInt(s.key, s.value);
    auto r = w.Load(kScene);
    ASSERT_TRUE(r) << r.error();
    w.Frames(1);
    EXPECT_EQ(c.read(*w), c.expected) << c.what;
  }
}

// The highest level number and base loop together: the next base loop and the level number of
// a base level are worked out without overflowing, and the loop written back is a base.
TEST(SavedBoundsTest, TheBaseLoopMovesOnFromTheLastBaseToTheFirst) {
  sg::test::TestWorld w;
  sg::InstallRenderData(*w);
  w->prefs().SetInt(keys::levelNoPref.name, INT_MAX);
  w->prefs().SetInt(keys::bossRandomLevelNoPref.name, INT_MAX);
  ASSERT_TRUE(w.Load(kScene));
  w.Frames(1);
  Only<BaseLevelManager>(*w).AdvanceLoop();
  EXPECT_EQ(w->prefs().GetInt(keys::bossRandomLevelNoPref.name, -9), 0);
}

// Troop stocks are spent one troop at a time and a fight holds at most kTroopCap troops: a
// larger stock reads as the cap, so neither the total nor the enemy count overflows.
TEST(SavedBoundsTest, TroopStocksAndFightsWonStayWithinTheFight) {
  struct StockCase {
    const char* what;
    int stored;
    int expected;
  };
  const StockCase cases[] = {
      {"the largest int", INT_MAX, TroopFightManager::kTroopCap},
      {"just above the cap", TroopFightManager::kTroopCap + 1, TroopFightManager::kTroopCap},
      {"a negative stock", INT_MIN, 0},
  };
  const std::string scene = ShippedScene("troop_fight.json");
  for (const StockCase& c : cases) {
    sg::test::TestWorld w;
    sg::InstallRenderData(*w);
    w->prefs().SetInt(keys::hostageVariantPref.name, 2);
    for (int v = 0; v < TroopFightManager::kVariants; ++v) w->prefs().SetInt(keys::HostageCountKey(v), c.stored);
    w->prefs().SetInt(keys::fightBgNoPref.name, INT_MAX);
    auto r = w.Load(scene, "troop_fight.json");
    ASSERT_TRUE(r) << r.error();
    w.Frames(1);
    TroopFightManager& m = Only<TroopFightManager>(*w);
    for (int v = 0; v < TroopFightManager::kVariants; ++v) EXPECT_EQ(m.StockOf(v), c.expected) << c.what << ", variant " << v;
    EXPECT_EQ(m.TotalStock(), 3 * c.expected) << c.what;
    EXPECT_EQ(m.fightsWon, INT_MAX - 1) << c.what;
    m.SaveFightWon();
    EXPECT_EQ(w->prefs().GetInt(keys::fightBgNoPref.name, 0), INT_MAX) << c.what;
  }
}

// The float keys as the integers: a meter share of -1e30 stayed -1e30 and the meter never filled.
TEST(SavedBoundsTest, FloatKeysReadWithinTheirRange) {
  struct FloatCase {
    const char* what;
    keys::FloatKey key;
    float stored;
    float expected;
    std::function<float(sg::World&)> read;
  };
  auto share = [](sg::World& w) {
    game::UnlockMeter& meter = Only<game::UnlockMeter>(w);
    meter.ReadSaved();
    return meter.savedFill;
  };
  auto fill = [](sg::World& w) { return Only<game::RewardFillMeter>(w).rocketFillAmount; };
  auto total = [](sg::World& w) { return Only<game::RewardFillMeter>(w).rocketFillTotal; };
  const FloatCase cases[] = {
      {"a meter share far below empty", keys::rewardLoadFillerPref, -1e30f, 0, share},
      {"a meter share beyond full", keys::rewardLoadFillerPref, 2.5f, 1, share},
      {"a meter share in range", keys::rewardLoadFillerPref, 0.25f, 0.25f, share},
      {"a negative rocket meter", keys::RocketfillAmountPref, -0.5f, 0, fill},
      {"a rocket meter beyond exact shares", keys::RocketfillAmountPref, 1e30f, keys::RocketfillAmountPref.hi, fill},
      {"a rocket meter total of nothing", keys::RocketTotalAmountPref, 0, 1, total},
      {"a negative rocket meter total", keys::RocketTotalAmountPref, -1e30f, 1, total},
  };
  for (const FloatCase& c : cases) {
    sg::test::TestWorld w;
    sg::InstallRenderData(*w);
    w->prefs().SetFloat(c.key.name, c.stored);
    auto r = w.Load(R"({"objects": [{"name": "Meters", "components": [{"type": "UnlockMeter"}, {"type": "RewardFillMeter"}]}]})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(c.read(*w), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace sg::reliability
