// The shipped rocket-run scene's upgrade panel, win-panel meter and coin flight, with the
// autoplay bot on the start menu: it buys what its coins pay for and asks for an ad when they
// pay for nothing.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/services.h"
#include "common/test_world.h"
#include "economy/economy_fixture.h"
#include "economy/economy_manager.h"
#include "economy/reward_multiplier_meter.h"
#include "economy/shop_payouts.h"
#include "platform/ads_service.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"
#include "shop/plane_shop.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ShippedEconomy : public ::testing::Test {
 protected:
  void SetUp() override { sg::log::Logger()->set_level(spdlog::level::err); }
  void TearDown() override { sg::log::Logger()->set_level(spdlog::level::info); }

  // Loads the shipped rocket run at this level number and cash, played by the bot.
  void Load(int levelNumber, int cash, const std::string& adsMode = "ready") {
    auto build = world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
    ASSERT_TRUE(build) << build.error();
    o.headless = true;
    o.autoplay = true;
    o.ads = adsMode;
    o.adSeconds = 0.5;
    auto services = sg::app::InstallServices(world, o);
    ASSERT_TRUE(services) << services.error();
    world.prefs().SetInt(keys::levelNoPref.name, levelNumber);
    world.prefs().SetInt(keys::cashPref.name, cash);
    // Level number 2 opens the daily calendar by itself, once per run; these runs are about
    // the upgrade panel, so the calendar counts as already shown.
    game::PlaneShop::flags(world).dailyOpened = true;
    auto loaded = world.scenes().LoadNow("RocketRun");
    ASSERT_TRUE(loaded) << loaded.error();
  }
  // Plays on until the start button is pressed (the run begins) or the seconds are up.
  void PlayMenu(float seconds) {
    const float dt = 1.0f / 60;
    for (int f = 0; f < static_cast<int>(seconds / dt) && !world.failed(); ++f) {
      sg::app::BeforeFrame(world, o);
      world.Step(dt);
      if (Started()) break;
    }
    ASSERT_FALSE(world.failed()) << world.failure();
  }
  // The start press removes the start menu.
  bool Started() { return world.Find("/LevelUI") && !world.Find("/LevelUI/Menu"); }
  std::vector<std::string> Events(const std::string& name) {
    std::vector<std::string> out;
    for (const sg::AdsCall& c : world.Get<sg::LocalAdsService>().history())
      if (c.name == name) out.push_back(Params(c));
    return out;
  }

  sg::World world{sg::WorldOptions{3, sg::test::DataDir()}};
  sg::app::Options o;
};

TEST_F(ShippedEconomy, TheBotBuysTheUpgradesItsCoinsPayFor) {
  Load(2, 200);  // level upgrades of 60 and 80, the cheaper first; the count upgrade costs 120
  PlayMenu(15);
  EXPECT_THAT(Events("upgradePurchased"),
              ElementsAre("Name='level' lastMissionID=3 upgradePurchaseType='Cash' levelUpgrade=2",
                          "Name='level' lastMissionID=3 upgradePurchaseType='Cash' levelUpgrade=3"));
  EXPECT_THAT(Events("money transaction"),
              ElementsAre("amount=-60 balance=140 source='bombLevelUpgrade' shopItem='NO SHOP'",
                          "amount=-80 balance=60 source='bombLevelUpgrade' shopItem='NO SHOP'"));
  EXPECT_EQ(world.prefs().GetInt(keys::currentLevelPref.name, 0), 20);
  EXPECT_EQ(world.prefs().GetInt(keys::currentCountPref.name, 1), 1);  // never bought, never saved
  EXPECT_TRUE(Started());
}

TEST_F(ShippedEconomy, WithoutCoinsTheBotTriesTheAdOnce) {
  Load(2, 0);
  PlayMenu(15);
  EXPECT_THAT(Events("rvClicked"), ElementsAre("location='RVExtraLevel' adReady=1 lastMissionID=2"));
  EXPECT_THAT(Events("rvWatched"), ElementsAre("location='RVExtraLevel' lastMissionID=2"));
  EXPECT_THAT(Events("upgradePurchased"),
              ElementsAre("Name='level' lastMissionID=3 upgradePurchaseType='RV' levelUpgrade=2"));
  EXPECT_THAT(Events("money transaction"), IsEmpty());
}

// The scene's wiring, then the bot's ad request with no ad to be had.
TEST_F(ShippedEconomy, WithNoAdsNothingIsGrantedAndTheNoticeShows) {
  Load(2, 0, "none");
  EconomyManager* economy = EconomyManager::Instance.get();
  ASSERT_NE(economy, nullptr);
  EXPECT_TRUE(economy->upgradePanel && economy->upgradePanel->activeInHierarchy());
  for (const sg::Ref<sg::GameObject>& fx : economy->coinBursts) EXPECT_TRUE(fx && !fx->activeSelf());
  EXPECT_FALSE(economy->coinBursts.empty());
  auto* meter = world.FindObjectOfType<RewardMultiplierMeter>(true);
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->economy.get(), economy);
  PayoutFlight payout = PayoutFlightOf(meter->payouts.get());
  EXPECT_TRUE(payout);
  LevelInterface* ui = LevelInterface::Instance.get();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->economy.get(), &economy->gameObject());

  PlayMenu(1.5f);
  EXPECT_THAT(Events("upgradePurchased"), IsEmpty());
  EXPECT_THAT(Events("rvClicked"), IsEmpty());
  EXPECT_EQ(world.prefs().GetInt(keys::currentLevelPref.name, 1), 1);
  // The shop's notice, or the payouts' in a scene whose shop has none.
  bool shown = false;
  for (sg::Component* c : world.FindObjectsOfType<sg::Component>(true))
    if (sg::GameObject* notice = ReadLink(c, "noAdsNotice"); notice && notice->activeInHierarchy()) shown = true;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace game::test
