// Faults the long soak (scripts/soak) found, each shown by a short run of the program from a
// save file that puts the game where the soak met the fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "reliability/reliability_fixture.h"
#include "session/prefs_keys.h"
#include "session/run_stats.h"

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

// An enemy plane's rocket counts against its wave until it hits the gun or is shot down. A rocket
// whose plane had been shot down and removed more than three seconds before was never counted
// off, so the wave, and the level, waited for ever (seeds 2, 7 and 12 of this plane level).
TEST_F(SoakFaultTest, ARocketOutlivingItsPlaneStillEndsTheWave) {
  for (const char* seed : {"2", "7", "12"}) {
    SCOPED_TRACE(seed);
    fs::remove_all(scratch.Path("data"));
    fs::create_directories(scratch.Path("data"));
    {
      auto p = Prefs::Open(db());
      p->SetInt(keys::planelevelNoPref.name, 2);
      p->SetInt(keys::gunNoPref, 5);
    }
    GameRun run = RunGame({"--headless", "--autoplay", "--scene", "PlaneLevel", "--levels", "1", "--seconds", "200",
                           "--seed", seed, "--ad-seconds", "0", "--data-dir", scratch.Path("data")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.ErrorLines(), ::testing::IsEmpty());
    EXPECT_TRUE(Saved(keys::levelfailEventPref) == 1 || Saved(keys::planelevelNoPref) == 3)
        << "the plane level was neither won nor lost";
  }
}

// With --all-kinds the bot leaves every fifth start menu through the Modes panel for the next
// kind, plays that level to its end and comes back to the cycle; without it the cycle alone.
TEST_F(SoakFaultTest, AllKindsVisitsTheModesPanelEveryFifthStartMenu) {
  const std::string content = PlaceholderContent(scratch);
  for (bool allKinds : {false, true}) {
    SCOPED_TRACE(allKinds ? "--all-kinds" : "the cycle alone");
    fs::remove_all(scratch.Path("data"));
    std::vector<std::string> entered;
    int loads = -1;
    std::vector<std::string> args = {"--headless", "--autoplay", "--levels", "6", "--seed", "1", "--ad-seconds", "0",
                                     "--content", content, "--data-dir", scratch.Path("data")};
    if (allKinds) args.push_back("--all-kinds");
    GameRun run = RunGame(args, [&](World& world, long) {
      if (world.scenes().loadsCompleted() == loads) return;
      loads = world.scenes().loadsCompleted();
      const std::string& name = world.scenes().activeName();
      if (name != "Boot" && name != "MainMenu") entered.push_back(name);
    });
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.ErrorLines(), ::testing::IsEmpty());
    // Six levels played and the seventh scene loaded. With --all-kinds start menus 1 to 4 are
    // played, the fifth (the base level's) leaves for the plane level, which is played next;
    // what follows depends on how that level ends.
    if (allKinds) {
      ASSERT_GE(entered.size(), 7u);
      EXPECT_THAT(std::vector<std::string>(entered.begin(), entered.begin() + 6),
                  ::testing::ElementsAre("RocketRun", "RocketRun", "RocketRun", "RocketRun", "BaseLevel", "PlaneLevel"));
    } else {
      EXPECT_THAT(entered, ::testing::ElementsAre("RocketRun", "RocketRun", "RocketRun", "RocketRun", "BaseLevel",
                                                  "RocketRun", "RocketRun"));
    }
  }
}

// Panels the bot stalled on (found by the bot matrix, scripts/matrix): the daily calendar
// that opens by itself on the third level over any kind (no back button while a card waits;
// over a defend level's start panel, whose buttons lie under its dim layer), the base level's
// fight ad and the bonus level's extra-time ad when no ad comes, each pressed again and again.
TEST_F(SoakFaultTest, TheBotFindsAWayOnFromEveryPanel) {
  struct Case {
    const char* what;
    const char* scene;
    const char* style;
    const char* ads;
    int levelNumber, defendLevelNumber;
  } cases[] = {
      {"the poor bot under the daily calendar", "RocketRun", "poor", "ready", 2, 0},
      {"the daily calendar over a defend start panel, ads declined", "DefendLevel", "good", "decline", 2, 1},
      {"the base level's fight without ad fill", "BaseLevel", "good", "none", 4, 0},
      {"the bonus level's extra time declined", "BonusLevel", "good", "decline", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(scratch.Path("data"));
    fs::create_directories(scratch.Path("data"));
    {
      auto p = Prefs::Open(db());
      p->SetInt(keys::levelNoPref.name, c.levelNumber);
      p->SetInt(keys::defendLevelNoPref.name, c.defendLevelNumber);
    }
    int movedOn = 0;
    GameRun run = RunGame({"--headless", "--autoplay", c.style, "--ads", c.ads, "--scene", c.scene, "--levels", "1",
                           "--seconds", "150", "--seed", "1", "--ad-seconds", "0.5", "--data-dir", scratch.Path("data"),
                           "--events", scratch.Path("events.jsonl")},
                          [&](World& world, long) { movedOn = game::Stats(world).levelsMovedOn; });
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.ErrorLines(), ::testing::IsEmpty());
    EXPECT_EQ(movedOn, 1) << "the level did not end and move on";
    std::ifstream in(scratch.Path("events.jsonl"));
    int asks = 0;
    for (std::string line; std::getline(in, line);)
      if (Json::parse(line).value("name", "") == "rvClicked") ++asks;
    EXPECT_LE(asks, 3) << "an ad button pressed again and again";
    EXPECT_EQ(Saved(keys::cashPref), Transactions());
  }
}

}  // namespace
}  // namespace sg::reliability
