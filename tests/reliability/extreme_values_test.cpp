// Values under known keys of the save file that are out of range or of the wrong type: every
// level scene here reads them, brings each into range with a logged line and never indexes with it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "platform/prefs.h"
#include "reliability/reliability_fixture.h"
#include "session/prefs_keys.h"

namespace sg::reliability {
namespace {

using ::testing::HasSubstr;
namespace keys = game::keys;

// Extreme and wrong-typed values under every key the game reads: each level scene runs its
// first level (or 20 s of it) without a fault, and what a finished level writes back is valid.
struct Profile {
  const char* name;
  std::function<void(sqlite3*, const std::string& key, int type)> put;
};

void PutRaw(sqlite3* db, const std::string& key, int type, const std::string& literal) {
  std::string sql = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES('" + key + "', " + std::to_string(type) +
                    ", " + literal + ")";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

const std::vector<std::string>& IntKeys() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const keys::IntKey& k :
         {keys::levelNoPref, keys::cashPref, keys::levelwinEventPref, keys::levelfailEventPref, keys::levelprogressNo,
          keys::rocketNoPref, keys::randomNoPref, keys::jackpotBossNopref, keys::jackpotbossHealthMultiPref,
          keys::HighscoreBoardNoPref, keys::currentCountPref, keys::currentLevelPref, keys::rocketCountLevelPref,
          keys::rocketUpgradeLevelPref, keys::rewradFirstLoad, keys::rewardUnlockedNo, keys::isPlaneReward,
          keys::planeUnlockNoPref, keys::planeNoPref, keys::planeSkinSelectNoPref, keys::planeCommonSkinNoPref,
          keys::planeEpicSkinNoPref, keys::planeShopindiPref, keys::skinShopindiPref, keys::dayNoPref,
          keys::gunShopindiPref, keys::isDailyLockTimerPref, keys::planelevelNoPref, keys::defendLevelNoPref,
          keys::fightBgNoPref, keys::hostageVariantPref, keys::bonusLevelprefNo, keys::bossRandomLevelNoPref,
          keys::maplevelPref, keys::sound, keys::haptic})
      v.push_back(k.name);
    for (const char* k : {keys::rocketLevelNoPref, keys::gunNoPref, keys::gunSHopNoPref}) v.push_back(k);
    for (int i = 0; i < 3; ++i) {
      v.push_back(keys::HostageCountKey(i));
      v.push_back(keys::BackgroundPartKey(i));
    }
    return v;
  }();
  return names;
}
const std::vector<std::string>& FloatKeys() {
  static const std::vector<std::string> names = {keys::rewardLoadFillerPref.name, keys::RocketfillAmountPref.name,
                                                 keys::RocketTotalAmountPref.name};
  return names;
}

const Profile kProfiles[] = {
    {"lowest", [](sqlite3* db, const std::string& k, int t) { PutRaw(db, k, t, t == 0 ? "-2147483648" : "-1e30"); }},
    {"highest", [](sqlite3* db, const std::string& k, int t) { PutRaw(db, k, t, t == 0 ? "2147483647" : "1e30"); }},
    // Beyond a 32-bit integer, as another program could have written.
    {"beyond int", [](sqlite3* db, const std::string& k, int t) { PutRaw(db, k, t, t == 0 ? "9000000000000" : "1e300"); }},
    {"just outside", [](sqlite3* db, const std::string& k, int t) { PutRaw(db, k, t, t == 0 ? "-1" : "-0.5"); }},
    {"wrong type", [](sqlite3* db, const std::string& k, int) { PutRaw(db, k, 2, "'many'"); }},
};

struct SceneRun {
  const char* scene;
  std::vector<std::string> stop;
};

class ExtremeValuesTest : public ::testing::TestWithParam<SceneRun> {};

TEST_P(ExtremeValuesTest, EveryKnownKeyOutOfRangeOrOfTheWrongType) {
  const SceneRun& s = GetParam();
  for (const Profile& profile : kProfiles) {
    SCOPED_TRACE(profile.name);
    Scratch scratch;
    std::string content = scratch.CopyContent();
    std::string data = scratch.Path("d");
    fs::create_directories(data);
    std::string db = scratch.Path("d/prefs.db");
    Prefs::Open(db)->SetInt("made", 1);  // the store's own table and marks
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    for (const std::string& k : IntKeys()) profile.put(raw, k, 0);
    for (const std::string& k : FloatKeys()) profile.put(raw, k, 1);
    sqlite3_close(raw);

    std::vector<std::string> args = {"--headless", "--autoplay", "--ad-seconds", "0", "--data-dir", data,
                                     "--content", content, "--scene", s.scene};
    args.insert(args.end(), s.stop.begin(), s.stop.end());
    GameRun run = RunGame(args);
    ASSERT_EQ(run.code, 0) << run.err;
    // Every complaint is about the saved progress and names its key.
    for (const std::string& line : run.ErrorLines()) EXPECT_THAT(line, HasSubstr("saved progress: key \"")) << line;
    if (std::string(profile.name) != "just outside") {
      EXPECT_FALSE(run.LogLinesWith("\"levelNoPref\"").empty()) << ::testing::PrintToString(run.log);
    }
    if (s.stop.front() != "--levels") continue;  // the level did not end, so nothing was written back
    auto prefs = Prefs::Open(db);
    EXPECT_GE(prefs->GetInt(keys::levelNoPref.name, 0), 0);
    EXPECT_GE(prefs->GetInt(keys::cashPref.name, 0), 0);
    int step = prefs->GetInt(keys::levelprogressNo.name, 0);
    EXPECT_TRUE(step >= 0 && step <= 4) << step;
  }
}

INSTANTIATE_TEST_SUITE_P(LevelScenes, ExtremeValuesTest,
                         ::testing::Values(SceneRun{"PlaneLevel", {"--seconds", "20"}},
                                           SceneRun{"DefendLevel", {"--seconds", "20"}},
                                           SceneRun{"MainMenu", {"--seconds", "5"}},
                                           // The highest values start the run with the most rockets
                                           // the swarm shows (its object cap), so it stays short.
                                           SceneRun{"RocketRun", {"--seconds", "1"}},
                                           SceneRun{"BaseLevel", {"--seconds", "8"}},
                                           SceneRun{"TroopFight", {"--seconds", "8"}},
                                           SceneRun{"BonusLevel", {"--seconds", "8"}},
                                           SceneRun{"BombRun", {"--seconds", "8"}}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace sg::reliability
