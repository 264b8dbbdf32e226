// Every level kind's win pays its level reward on NEXT, and the win card shows that amount.
#include <gtest/gtest.h>

#include <string>

#include "app/options.h"
#include "app/services.h"
#include "bonus/bonus_level_manager.h"
#include "common/test_world.h"
#include "economy/economy_manager.h"
#include "plane/air_wave_manager.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

// One level kind to win. With bonusKills at 0 the test calls Win directly; above 0 it plays the
// bonus level's kills and ends that level instead.
struct RewardCase {
  const char* scene;
  int bonusKills;  // bonus level: kills made before the end; its reward is their money
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of RewardCase;
// failures then show the scene name instead of raw bytes.
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.scene; }

class LevelReward : public ::testing::TestWithParam<RewardCase> {
 protected:
  // The logger is shared by the whole program, so TearDown sets the level again for the tests that
  // follow.
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }
};

TEST_P(LevelReward, TheWinPaysTheAmountTheCardShows) {
  const RewardCase& c = GetParam();
  sg::World world(sg::WorldOptions{7, sg::test::DataDir()});
  // Saved values go in before the services and the scene load. Level 1 is also the level handed to
  // BaseReward further down, so the two must change together.
  world.prefs().SetInt("levelNoPref", 1);
  world.prefs().SetInt("cashPref", 50);
  ASSERT_TRUE(world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json"));
  sg::app::Options o;
  o.headless = true;
  // Held in a local until the test ends; being declared after world, it is destroyed before it.
  auto services = sg::app::InstallServices(world, o);
  ASSERT_TRUE(services) << services.error();
  auto loaded = world.scenes().LoadNow(c.scene);
  ASSERT_TRUE(loaded) << loaded.error();
  const float dt = 1.0f / 60;
  world.Step(dt);

  LevelInterface* ui = LevelInterface::Instance.get();
  ASSERT_TRUE(ui);
  ASSERT_TRUE(ui->economy) << c.scene << " has no economy to pay the reward";
  EconomyManager* economy = ui->economy->GetComponent<EconomyManager>();
  ASSERT_TRUE(economy);
  if (c.bonusKills > 0) {
    // The search includes inactive objects, as the manager may not be awake yet; it is then
    // activated and given a frame before any kill is added.
    BonusLevelManager* bonus = world.FindObjectOfType<BonusLevelManager>(true);
    ASSERT_TRUE(bonus);
    bonus->gameObject().SetActive(true);
    world.Step(dt);
    for (int k = 0; k < c.bonusKills; ++k) bonus->AddKill(sg::Vector3(0, 0, 30));
    bonus->EndLevel(false);
  } else {
    ui->Win(0);
  }
  // Waits at most 600 frames, ten seconds of game time, for the win panel. The loop also ends when
  // time runs out, so the assertion after it decides which happened.
  for (int f = 0; f < 10 * 60 && !(ui->winPanel && ui->winPanel->activeInHierarchy()); ++f) world.Step(dt);
  ASSERT_TRUE(ui->winPanel && ui->winPanel->activeInHierarchy());

  // Read only once the card is up, because a bonus level's reward depends on the kills made.
  const int reward = economy->currentReward;
  EXPECT_GT(reward, 0);
  if (c.bonusKills > 0) {
    // The money the HUD counted for the kills, a share of the level's price-table reward.
    BonusLevelManager* bonus = world.FindObjectOfType<BonusLevelManager>(true);
    ASSERT_TRUE(bonus && bonus->moneyText);
    EXPECT_EQ(bonus->moneyText->text, std::to_string(reward));
    // For instance, a base reward of 200 with 3 kills out of a target of 20 gives 200 * 3 / 20 =
    // 30. Multiplying first matters with whole numbers, since 3 / 20 alone would be 0.
    EXPECT_EQ(reward, EconomyManager::BaseReward(economy->priceTable, 1) * c.bonusKills / bonus->killTarget);
  }
  ASSERT_TRUE(economy->winRewardText);
  EXPECT_EQ(economy->winRewardText->text, "$" + std::to_string(reward));
  EXPECT_TRUE(economy->winRewardText->gameObject().activeInHierarchy()) << "the amount is on the card";

  // Taken just before NEXT, so the check measures that step's payment alone, first in the
  // interface and then in the saved store.
  const int before = ui->cash;
  ui->NextLevel();
  EXPECT_EQ(ui->cash, before + reward);
  EXPECT_EQ(world.prefs().GetInt("cashPref", 0), before + reward);
}

// The scene name becomes the test's suffix, so each scene may appear only once and its name must
// be letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryKind, LevelReward,
                         ::testing::Values(RewardCase{"PlaneLevel", 0}, RewardCase{"TroopFight", 0},
                                           RewardCase{"BonusLevel", 3}, RewardCase{"BaseLevel", 0},
                                           RewardCase{"BombRun", 0}, RewardCase{"DefendLevel", 0}),
                         [](const auto& info) { return std::string(info.param.scene); });

// Taking the plane offer of a won plane level moves on through the air waves, which pay the
// level reward on that way too.
TEST(LevelRewardPlaneOffer, TakingThePlaneAlsoPaysTheReward) {
  sg::log::Logger()->set_level(spdlog::level::err);
  sg::World world(sg::WorldOptions{7, sg::test::DataDir()});
  world.prefs().SetInt("cashPref", 50);
  ASSERT_TRUE(world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json"));
  sg::app::Options o;
  o.headless = true;
  auto services = sg::app::InstallServices(world, o);
  ASSERT_TRUE(services) << services.error();
  auto loaded = world.scenes().LoadNow("PlaneLevel");
  ASSERT_TRUE(loaded) << loaded.error();
  world.Step(1.0f / 60);
  LevelInterface* ui = LevelInterface::Instance.get();
  AirWaveManager* waves = AirWaveManager::Instance.get();
  ASSERT_TRUE(ui && ui->economy && waves);
  // Read before the win, since the play that follows moves on from this level.
  const int reward = ui->economy->GetComponent<EconomyManager>()->currentReward;
  ASSERT_GT(reward, 0);
  ui->Win(0);
  world.Step(1.0f / 60);
  // The offer is taken one frame after the win, and NextLevel is never called here, so the payment
  // has to come from the plane's own way onward.
  waves->GrantPlane(true);
  for (int f = 0; f < 4 * 60; ++f) world.Step(1.0f / 60);
  // Checks a single payment: with a reward of 100 the store must hold 150, so neither a missed
  // payment (50) nor a double one (250) passes.
  EXPECT_EQ(world.prefs().GetInt("cashPref", 0), 50 + reward);
  sg::log::Logger()->set_level(spdlog::level::info);
}

}  // namespace
}  // namespace game::test
