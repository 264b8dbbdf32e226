// Every level kind's win pays its level reward on NEXT, and the win card shows that amount.
#include <gtest/gtest.h>

#include <string>

#include "app/options.h"
#include "app/services.h"
#include "bonus/bonusmanager.h"
#include "common/test_world.h"
#include "economy/economy_manager.h"
#include "plane/ai_manager.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/ingame_ui.h"

namespace game::test {
namespace {

struct RewardCase {
  const char* scene;
  int bonusKills;  // bonus level: kills made before the end; its reward is their money
};

void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.scene; }

class LevelReward : public ::testing::TestWithParam<RewardCase> {
 protected:
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }
};

TEST_P(LevelReward, TheWinPaysTheAmountTheCardShows) {
  const RewardCase& c = GetParam();
  sg::World world(sg::WorldOptions{7, sg::test::DataDir()});
  world.prefs().SetInt("levelNoPref", 1);
  world.prefs().SetInt("cashPref", 50);
  ASSERT_TRUE(world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json"));
  sg::app::Options o;
  o.headless = true;
  auto services = sg::app::InstallServices(world, o);
  ASSERT_TRUE(services) << services.error();
  auto loaded = world.scenes().LoadNow(c.scene);
  ASSERT_TRUE(loaded) << loaded.error();
  const float dt = 1.0f / 60;
  world.Step(dt);

  IngameUI* ui = IngameUI::Instance.get();
  ASSERT_TRUE(ui);
  ASSERT_TRUE(ui->eM) << c.scene << " has no economy to pay the reward";
  EconomyManager* economy = ui->eM->GetComponent<EconomyManager>();
  ASSERT_TRUE(economy);
  if (c.bonusKills > 0) {
    bonusmanager* bonus = world.FindObjectOfType<bonusmanager>(true);
    ASSERT_TRUE(bonus);
    bonus->gameObject().SetActive(true);
    world.Step(dt);
    for (int k = 0; k < c.bonusKills; ++k) bonus->AddKillCount(sg::Vector3(0, 0, 30));
    bonus->CallWin(false);
  } else {
    ui->Win(0);
  }
  for (int f = 0; f < 10 * 60 && !(ui->winPanel && ui->winPanel->activeInHierarchy()); ++f) world.Step(dt);
  ASSERT_TRUE(ui->winPanel && ui->winPanel->activeInHierarchy());

  const int reward = economy->CurrentReward;
  EXPECT_GT(reward, 0);
  if (c.bonusKills > 0) {
    // The money the HUD counted for the kills, a share of the level's price-table reward.
    bonusmanager* bonus = world.FindObjectOfType<bonusmanager>(true);
    ASSERT_TRUE(bonus && bonus->moneyTextShow);
    EXPECT_EQ(bonus->moneyTextShow->text, std::to_string(reward));
    EXPECT_EQ(reward, EconomyManager::BaseReward(economy->ListCountPrice, 1) * c.bonusKills / bonus->winCount);
  }
  ASSERT_TRUE(economy->rewardWinUIText);
  EXPECT_EQ(economy->rewardWinUIText->text, "$" + std::to_string(reward));
  EXPECT_TRUE(economy->rewardWinUIText->gameObject().activeInHierarchy()) << "the amount is on the card";

  const int before = ui->cashPref;
  ui->NextLevel();
  EXPECT_EQ(ui->cashPref, before + reward);
  EXPECT_EQ(world.prefs().GetInt("cashPref", 0), before + reward);
}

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
  IngameUI* ui = IngameUI::Instance.get();
  AIManager* waves = AIManager::Instance.get();
  ASSERT_TRUE(ui && ui->eM && waves);
  const int reward = ui->eM->GetComponent<EconomyManager>()->CurrentReward;
  ASSERT_GT(reward, 0);
  ui->Win(0);
  world.Step(1.0f / 60);
  waves->BuyPlane(true);
  for (int f = 0; f < 4 * 60; ++f) world.Step(1.0f / 60);
  EXPECT_EQ(world.prefs().GetInt("cashPref", 0), 50 + reward);
  sg::log::Logger()->set_level(spdlog::level::info);
}

}  // namespace
}  // namespace game::test
