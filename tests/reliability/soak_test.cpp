// Faults the long soak (scripts/soak) found, each shown by a short run of the program from a
// save file that puts the game where the soak met the fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/prefs.h"
#include "reliability/reliability_fixture.h"
#include "session/prefs_keys.h"

namespace sg::reliability {
namespace {

namespace keys = game::keys;
using Json = nlohmann::json;

class SoakFaultTest : public ::testing::Test {
 protected:
  std::string db() const { return scratch.Path("data/prefs.db"); }

  // One level of the scene, with a limit of game time a stuck bot runs into.
  GameRun PlayOneLevel(const char* scene) {
    return RunGame({"--headless", "--autoplay", "--scene", scene, "--levels", "1", "--seconds", "120", "--seed", "1",
                    "--ad-seconds", "0", "--data-dir", scratch.Path("data"), "--events", scratch.Path("events.jsonl")});
  }
  int Saved(const keys::IntKey& key) const { return Prefs::Open(db())->GetInt(key.name, key.def); }

  // The sum of the "money transaction" amounts in the events file.
  int Transactions() const {
    int sum = 0;
    std::ifstream in(scratch.Path("events.jsonl"));
    for (std::string line; std::getline(in, line);) {
      Json e = Json::parse(line);
      if (e.value("name", "") != "money transaction") continue;
      for (const Json& p : e["params"])
        if (p[0] == "amount") sum += p[1].get<int>();
    }
    return sum;
  }

  Scratch scratch;
};

// In a fifth mission an unlock meter that would complete keeps its old fill and never finishes
// filling; the bot waited for it on the win panel for ever.
TEST_F(SoakFaultTest, TheBotMovesOnFromAMeterHeldInAFifthMission) {
  {
    fs::create_directories(scratch.Path("data"));
    auto p = Prefs::Open(db());
    p->SetInt(keys::levelNoPref.name, 4);  // mission 5
    p->SetInt(keys::rewradFirstLoad.name, 1);
    p->SetInt(keys::rewardUnlockedNo.name, 1);  // a share of 0.25: 0.9 would reach 1
    p->SetFloat(keys::rewardLoadFillerPref.name, 0.9f);
  }
  GameRun run = PlayOneLevel("BombRun");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_THAT(run.ErrorLines(), ::testing::IsEmpty());
  EXPECT_EQ(Saved(keys::levelNoPref), 5) << "the win panel was never left";
  EXPECT_FLOAT_EQ(Prefs::Open(db())->GetFloat(keys::rewardLoadFillerPref.name, 0), 0.9f) << "the meter was held";
}

// The daily calendar opens by itself in the third level and the bot claims the first card. Scenes whose
// shop had no coin flight of its own reported the card's coins and paid none of them.
TEST_F(SoakFaultTest, DailyCoinsReportedAreCoinsPaid) {
  for (const char* scene : {"BombRun", "RocketRun"}) {
    SCOPED_TRACE(scene);
    fs::remove_all(scratch.Path("data"));
    fs::create_directories(scratch.Path("data"));
    Prefs::Open(db())->SetInt(keys::levelNoPref.name, 2);
    GameRun run = PlayOneLevel(scene);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Saved(keys::dayNoPref), 1) << "the first card was not claimed";
    EXPECT_EQ(Saved(keys::cashPref), Transactions());
  }
}

}  // namespace
}  // namespace sg::reliability
