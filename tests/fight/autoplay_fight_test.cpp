// Headless runs of the shipped troop fight played by the autoplay bot: the program itself,
// started in the fight with an empty store, wins it and keeps the progress on disk; the second
// battle is won with throwers; the poor player loses. Also the shipped scene's designed battles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/services.h"
#include "common/test_world.h"
#include "fight/troop_fight_manager.h"
#include "fight/troop_base.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"

namespace game::test {
namespace {

struct Outcome {
  bool won = false;
  bool failed = false;
  bool movedOn = false;  // the next level's scene was asked for
  int enemyTroops = 0;
  float enemyHealth = 0;
  std::string battle;  // the battle header
  double seconds = 0;
};

class AutoplayFight : public ::testing::Test {
 protected:
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }

  // Plays the troop fight from its start button until the level has moved on (or failed), at
  // most limit seconds of game time.
  Outcome Play(sg::World& world, bool poor, float limit = 150) {
    auto build = world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
    EXPECT_TRUE(build) << build.error();
    sg::app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.autoplayStyle = poor ? "poor" : "good";
    auto services = sg::app::InstallServices(world, o);
    EXPECT_TRUE(services) << services.error();
    auto loaded = world.scenes().LoadNow("TroopFight");
    EXPECT_TRUE(loaded) << loaded.error();
    Outcome out;
    if (!loaded) return out;
    const int loads = world.scenes().loadsCompleted();
    const float dt = 1.0f / 60;
    for (int f = 0; f < static_cast<int>(limit / dt) && !world.failed(); ++f) {
      sg::app::BeforeFrame(world, o);
      world.Step(dt);
      if (world.scenes().loadPending() || world.scenes().loadsCompleted() != loads) {
        out.movedOn = true;
        break;
      }
      LevelInterface* ui = LevelInterface::Instance.get();
      if (ui && ui->failPanel && ui->failPanel->activeSelf()) {
        out.failed = true;
        break;
      }
      if (ui && ui->winPanel && ui->winPanel->activeSelf()) out.won = true;
      if (auto* enemy = FindEnemyBase(world)) {
        out.enemyTroops = enemy->SpawnedCount();
        out.enemyHealth = enemy->health;
      }
      if (auto* m = world.FindObjectOfType<TroopFightManager>(); m && m->battleText) out.battle = m->battleText->text;
    }
    EXPECT_FALSE(world.failed()) << world.failure();
    out.seconds = world.time().time;
    return out;
  }

  static TroopBase* FindEnemyBase(sg::World& world) {
    for (TroopBase* s : world.FindObjectsOfType<TroopBase>())
      if (s->isEnemy) return s;
    return nullptr;
  }
};

// The second battle, after the first was won with every Brawler and Heavy spent: variant 2
// unlocked with its 5 throwers; the win frees hostages into the empty stocks.
TEST_F(AutoplayFight, TheBotWinsTheSecondBattleWithItsThrowers) {
  sg::World world(sg::WorldOptions{11, sg::test::DataDir()});
  sg::Prefs& p = world.prefs();
  p.SetInt(keys::fightBgNoPref.name, 1);
  p.SetInt(keys::hostageVariantPref.name, 2);
  p.SetInt(keys::HostageCountKey(0), 0);
  p.SetInt(keys::HostageCountKey(1), 0);
  Outcome r = Play(world, false);
  EXPECT_EQ(r.battle, "BATTLE 2");
  EXPECT_TRUE(r.won) << "after " << r.seconds << " s; enemy base at " << r.enemyHealth;
  EXPECT_TRUE(r.movedOn) << "the bot pressed on to the next level";
  EXPECT_EQ(r.enemyTroops, 3) << "5 troops of the player against 3";
  EXPECT_EQ(p.GetInt(keys::fightBgNoPref.name, -1), 2);
  EXPECT_EQ(p.GetInt(keys::hostageVariantPref.name, -1), 2) << "no variant past the last";
  // The freed hostages joined their variants' stocks (two or three of them called for help).
  const int grown = p.GetInt(keys::HostageCountKey(0), 0) + p.GetInt(keys::HostageCountKey(1), 0);
  EXPECT_GE(grown, 6) << "the Brawler and Heavy stocks stay empty";
}

TEST_F(AutoplayFight, ThePoorPlayerLosesTheFight) {
  sg::World world(sg::WorldOptions{5, sg::test::DataDir()});
  Outcome r = Play(world, true);
  EXPECT_TRUE(r.failed) << "after " << r.seconds << " s";
  EXPECT_FALSE(r.won);
  EXPECT_EQ(world.prefs().GetInt(keys::fightBgNoPref.name, 0), 0) << "a lost fight moves nothing on";
}

// The program as a player starts it, from an empty store: the fight scene by name, the bot
// pressing start, the deploy buttons and the win panel's next button; the progress is read back
// from the store on disk.
TEST_F(AutoplayFight, TheProgramWinsTheFirstFightAndStoresTheProgress) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("sg_fight_run_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::vector<std::string> args = {"swarmgate", "--headless", "--autoplay", "--scene", "TroopFight",
                                   "--levels", "1", "--seed", "1", "--quiet",
                                   "--data-dir", dir.string(), "--content", sg::test::DataDir()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  ASSERT_EQ(sg::app::Main(static_cast<int>(argv.size()), argv.data()), 0)
      << "the fight was won and the next level loaded";
  {
    auto p = sg::Prefs::Open((dir / "prefs.db").string());
    EXPECT_EQ(p->GetInt(keys::fightBgNoPref.name, -1), 1);
    EXPECT_EQ(p->GetInt(keys::hostageVariantPref.name, -1), 2) << "variant 2 unlocked";
    // What is left of each stock plus the freed hostages: one Brawler and one Heavy always call
    // for help, a Bomber as well when three do.
    EXPECT_GE(p->GetInt(keys::HostageCountKey(0), -1), 3);
    EXPECT_GE(p->GetInt(keys::HostageCountKey(1), -1), 3);
    EXPECT_GE(p->GetInt(keys::HostageCountKey(2), -1), 5) << "the new variant brings its default";
    EXPECT_EQ(p->GetInt(keys::levelNoPref.name, -1), 1);
  }
  fs::remove_all(dir);
}

TEST_F(AutoplayFight, TheShippedFightHasFourDesignedBattles) {
  sg::World world(sg::WorldOptions{1, sg::test::DataDir()});
  auto build = world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
  ASSERT_TRUE(build) << build.error();
  auto loaded = world.scenes().LoadNow("TroopFight");
  ASSERT_TRUE(loaded) << loaded.error();
  TroopFightManager* m = world.FindObjectOfType<TroopFightManager>();
  ASSERT_TRUE(m);
  const int n = m->backgroundParent->childCount();
  EXPECT_GE(n, 4);
  EXPECT_EQ(static_cast<int>(m->opponentNames.size()), n);
  EXPECT_EQ(static_cast<int>(m->rankSprites.size()), n);
  EXPECT_GE(static_cast<int>(m->troopNames.size()), n - 1);
  EXPECT_GE(m->showcaseTroops->childCount(), n - 1);
  TroopBase* enemy = FindEnemyBase(world);
  ASSERT_TRUE(enemy);
  EXPECT_EQ(enemy->baseParent->childCount(), n) << "one enemy base per battle";
  EXPECT_EQ(enemy->pieceParent->childCount(), n) << "and its debris";
  for (int i = 0; i < n; ++i) EXPECT_GT(enemy->pieceParent->GetChild(i)->childCount(), 0) << "battle " << i;
  EXPECT_EQ(m->deployButtons.size(), static_cast<std::size_t>(TroopFightManager::kVariants));
  ASSERT_TRUE(m->troopTemplate);
}

}  // namespace
}  // namespace game::test
