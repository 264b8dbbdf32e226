// The upgrade economy: prices and rewards from the price table, the level-end reward from the
// run's power, buying upgrades with coins or a rewarded ad, paying the level reward and the
// coin bursts of breaking targets.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <limits>

#include "common/test_world.h"
#include "economy/economy_fixture.h"
#include "economy/economy_manager.h"
#include "platform/game_object.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The same prices as the fixture's priceTable, so the figures worked out here by the static
// functions also hold for the scene tests below.
const std::vector<int> kTable{50, 100, 150};

TEST(EconomyPrices, TableStepsAndCountFactors) {
  struct Case {
    int n, level, count;
  };
  // Level upgrade: the table, then 150 more a step from its last entry on. Count upgrade: the
  // same price times 2, from the sixth purchase 2.5, from the eleventh 3.
  const Case cases[] = {
      {0, 50, 100},   {1, 100, 200},  {2, 150, 300},   {3, 300, 600},   {4, 450, 900},
      {5, 600, 1500}, {9, 1200, 3000}, {10, 1350, 4050}, {20, 2850, 8550},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(EconomyManager::BasePrice(kTable, c.n), c.level);
    EXPECT_EQ(EconomyManager::CountPrice(kTable, c.n), c.count);
  }
  // A table of one entry steps from its first price.
  EXPECT_EQ(EconomyManager::BasePrice({40}, 0), 40);
  // Two steps past the single entry: 40 + 2 x 150.
  EXPECT_EQ(EconomyManager::BasePrice({40}, 2), 340);
  // The middle factor truncates: 2.5 x 825 = 2062.5.
  EXPECT_EQ(EconomyManager::CountPrice({75}, 5), 2062);
  // However far a player gets, a price stays a valid balance.
  EXPECT_EQ(EconomyManager::CountPrice(kTable, 1 << 30), std::numeric_limits<int>::max());
}

// Indices 0 and 1 pay the table entries 50 and 100. From index 2 on the reward is half the base
// price: 150, 300 and 450 give 75, 150 and 225. The reward therefore dips once, from 100 to 75,
// which a change to the formula must keep.
TEST(EconomyPrices, BaseRewardHalvesTheExtendedPriceFromTheNextToLastIndex) {
  const int expected[] = {50, 100, 75, 150, 225};
  for (int n = 0; n < 5; ++n) EXPECT_EQ(EconomyManager::BaseReward(kTable, n), expected[n]) << n;
  // With one entry, index 0 is already the last, so even the first reward is half of 80.
  EXPECT_EQ(EconomyManager::BaseReward({80}, 0), 40);
}

// The shipped price table: the first level upgrade is within reach after the first two wins,
// even at their lowest rewards, and prices never fall.
TEST(EconomyPrices, ShippedTableIsGentle) {
  // This loads the Economy prefab from the game's data instead of the fixture's JSON, so editing
  // the shipped prices can fail this test.
  sg::test::TestWorld w;
  ASSERT_TRUE(w.Load(R"({"objects": [{"prefab": "Economy"}]})"));
  auto* economy = w.Find("/Economy")->GetComponent<EconomyManager>();
  ASSERT_NE(economy, nullptr);
  const std::vector<int>& t = economy->priceTable;
  // The lowest reward of a level is half its base reward, as the 50 to 100 range in the tests
  // below shows. Each half is truncated on its own before the sum.
  const int firstTwoWins = EconomyManager::BaseReward(t, 0) / 2 + EconomyManager::BaseReward(t, 1) / 2;
  EXPECT_LE(EconomyManager::BasePrice(t, 0), firstTwoWins);
  // Forty indices reach beyond the table if it is shorter than that, so the join between its last
  // entry and the extended steps is compared too. Equal neighbours are allowed.
  for (int n = 1; n < 40; ++n) EXPECT_GE(EconomyManager::BasePrice(t, n), EconomyManager::BasePrice(t, n - 1)) << n;
}

class EconomyTest : public EconomyFixture {};

// The preferences must be set before Start, because loading the scene creates the manager that
// reads them. Three level upgrades price the next at 300; two count upgrades price theirs at 150 x
// 2, also 300. Level number 1 has a base reward of 100, and half of it is the minimum.
TEST_F(EconomyTest, ReadsSavedUpgradesOnCreationAndShowsThePanel) {
  prefs->SetInt(keys::rocketCountLevelPref.name, 2);
  prefs->SetInt(keys::rocketUpgradeLevelPref.name, 3);
  prefs->SetInt(keys::currentCountPref.name, 3);
  prefs->SetInt(keys::currentLevelPref.name, 30);
  Start(1, 500);
  EXPECT_EQ(economy().startCount, 3);
  EXPECT_EQ(economy().startLevel, 30);
  EXPECT_EQ(economy().levelCost, 300);
  EXPECT_EQ(economy().countCost, 300);
  EXPECT_EQ(economy().maxReward, 100);
  EXPECT_EQ(economy().minReward, 50);
  // The panel numbers upgrades from one, so three level upgrades read as 4.
  EXPECT_EQ(TextOf("/Panel/Level/Number"), "4");
  EXPECT_EQ(TextOf("/Panel/Count/Number"), "3");
  EXPECT_EQ(TextOf("/Panel/Level/Price"), "300");
  EXPECT_EQ(TextOf("/Panel/Count/Price"), "300");
  EXPECT_TRUE(Shown("/Panel"));
  // 500 coins reach both prices.
  EXPECT_TRUE(Shown("/Panel/Level/UnLock"));
  EXPECT_FALSE(Shown("/Panel/Level/Lock"));
  EXPECT_TRUE(Shown("/Panel/Count/UnLock"));
}

// Shown reads an object's own active flag, not its parents', so the lock looks can still be
// checked under the hidden panel. They are kept up to date even there: no cash means locked.
TEST_F(EconomyTest, TheFirstLevelHidesThePanel) {
  Start(0, 0);
  EXPECT_FALSE(Shown("/Panel"));
  EXPECT_TRUE(Shown("/Panel/Level/Lock"));
  EXPECT_FALSE(Shown("/Panel/Level/UnLock"));
}

// Without isRocketRun there is no power to wait for: the reward is already at its maximum after
// loading, with no SetReward call. Level number 3 pays half the base price of 300.
TEST_F(EconomyTest, LevelsOfOtherKindsPayTheFullReward) {
  Write("scenes/base.json", Level("\"isBaseLevel\": true", kEconomyObjects));
  prefs->SetInt(keys::levelNoPref.name, 3);
  Load("BaseLevel");
  EXPECT_EQ(economy().currentReward, 150);
  EXPECT_EQ(TextOf("/WinReward"), "$150");
}

// Between the marks the reward grows linearly and the fraction is dropped: power 55 is a quarter
// of the way from 30 to 130, so 50 + 12.5 becomes 62, and 129 gives 99.5, paid as 99. Outside the
// marks it stays at 50 or 100.
TEST_F(EconomyTest, RewardFollowsThePowerBetweenThePassAndWinMarks) {
  Start(1, 0);  // reward range 50 to 100
  Session().passPower = 30;
  Session().winPower = 130;
  struct Case {
    float power;
    int reward;
  };
  const Case cases[] = {{0, 50}, {30, 50}, {55, 62}, {80, 75}, {129, 99}, {130, 100}, {1000, 100}};
  for (const Case& c : cases) {
    economy().SetReward(c.power, false);
    EXPECT_EQ(economy().currentReward, c.reward) << c.power;
  }
  EXPECT_EQ(TextOf("/WinReward"), "$100");
  EXPECT_EQ(TextOf("/PerRocket"), "+1");  // no swarm here: the share counts as 0
  // With true as second argument the full reward is set whatever the power, even at 0, which would
  // otherwise pay 50.
  economy().SetReward(0, true);
  EXPECT_EQ(economy().currentReward, 100);
}

// The purchases cost 50 and then 100, taking 200 coins to 150 and 50, while the next price rises
// to 150. The level points start at 1, go to 10 and then gain 10.
TEST_F(EconomyTest, LevelUpgradesWithCoinsMoveTheLevelPointsOneTenTwenty) {
  Start(2, 200);
  economy().BuyLevelUpgrade(false);
  EXPECT_EQ(economy().startLevel, 10);
  EXPECT_EQ(prefs->GetInt(keys::currentLevelPref.name, 0), 10);
  // The button rests a moment after a purchase.
  EXPECT_FALSE(Find("/Panel/Level")->GetComponent<sg::Button>()->interactable);
  Seconds(0.4);
  EXPECT_TRUE(Find("/Panel/Level")->GetComponent<sg::Button>()->interactable);
  economy().BuyLevelUpgrade(false);
  EXPECT_EQ(economy().startLevel, 20);
  EXPECT_EQ(economy().levelUpgrades, 2);
  EXPECT_EQ(prefs->GetInt(keys::rocketUpgradeLevelPref.name, 0), 2);
  EXPECT_EQ(Interface().cash, 50);
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), 50);
  EXPECT_EQ(economy().levelCost, 150);
  EXPECT_EQ(TextOf("/Panel/Level/Price"), "150");
  EXPECT_TRUE(Shown("/Panel/Level/Lock"));  // 50 coins left
  EXPECT_THAT(Logged("money transaction"),
              ElementsAre("amount=-50 balance=150 source='bombLevelUpgrade' shopItem='NO SHOP'",
                          "amount=-100 balance=50 source='bombLevelUpgrade' shopItem='NO SHOP'"));
  // The mission ID in these events is the level number plus one, and levelUpgrade is the number of
  // upgrades after the purchase plus one.
  EXPECT_THAT(Logged("upgradePurchased"),
              ElementsAre("Name='level' lastMissionID=3 upgradePurchaseType='Cash' levelUpgrade=2",
                          "Name='level' lastMissionID=3 upgradePurchaseType='Cash' levelUpgrade=3"));
}

// The first count upgrade costs twice the first table price, 100, which leaves 50 of the 150
// coins. The next one costs 2 x 100.
TEST_F(EconomyTest, FirstCountUpgradeInTheThirdLevel) {
  Start(2, 150);
  economy().BuyCountUpgrade(false);
  EXPECT_EQ(economy().startCount, 2);
  EXPECT_EQ(prefs->GetInt(keys::currentCountPref.name, 0), 2);
  EXPECT_EQ(prefs->GetInt(keys::rocketCountLevelPref.name, 0), 1);
  EXPECT_EQ(economy().countCost, 200);
  EXPECT_EQ(Interface().cash, 50);
  EXPECT_THAT(Logged("upgradePurchased"),
              ElementsAre("Name='count' lastMissionID=3 upgradePurchaseType='Cash' levelUpgrade=2"));
  EXPECT_THAT(Logged("money transaction"),
              ElementsAre("amount=-100 balance=50 source='bombCountUpgrade' shopItem='NO SHOP'"));
}

// Forty coins are below both first prices, 100 for the count and 50 for the level, so each Buy
// call turns into an ad request. A watched ad raises the upgrade and its next price like a
// purchase, but takes no coins and logs no money transaction.
TEST_F(EconomyTest, ShortOfCoinsTheUpgradeIsOfferedForAnAdAndReportedAsRV) {
  Start(1, 40);
  economy().BuyCountUpgrade(false);
  EXPECT_THAT(AdRequests(), ElementsAre("rewarded:RVExtraCount"));
  EXPECT_EQ(Interface().cash, 40);
  EXPECT_EQ(economy().startCount, 1);  // nothing until the ad is watched
  Seconds(0.6);
  EXPECT_EQ(Interface().cash, 40);
  EXPECT_EQ(economy().startCount, 2);
  EXPECT_EQ(economy().countUpgrades, 1);
  EXPECT_EQ(economy().countCost, 200);
  economy().BuyLevelUpgrade(false);
  Seconds(0.6);
  EXPECT_EQ(economy().startLevel, 10);
  EXPECT_EQ(economy().levelCost, 100);
  EXPECT_THAT(AdRequests(), ElementsAre("rewarded:RVExtraCount", "rewarded:RVExtraLevel"));
  EXPECT_THAT(Logged("money transaction"), IsEmpty());
  EXPECT_THAT(Logged("upgradePurchased"),
              ElementsAre("Name='count' lastMissionID=2 upgradePurchaseType='RV' levelUpgrade=2",
                          "Name='level' lastMissionID=2 upgradePurchaseType='RV' levelUpgrade=2"));
  // Here the mission ID is the level number itself, unlike in upgradePurchased, where it is one
  // higher.
  EXPECT_THAT(Logged("rvWatched"), ElementsAre("location='RVExtraCount' lastMissionID=1",
                                               "location='RVExtraLevel' lastMissionID=1"));
}

// The two failures differ for the player: an ad that was declined passes silently, while having no
// ad to show brings up the notice.
TEST_F(EconomyTest, AnUnwatchedOrMissingAdGrantsNothingAndShowsTheNotice) {
  Start(1, 0);
  ads->SetMode(sg::AdsMode::Decline);
  economy().OfferLevelAd();
  Seconds(0.6);
  EXPECT_EQ(economy().startLevel, 1);
  EXPECT_FALSE(Shown("/Payouts/NoAds"));
  ads->SetMode(sg::AdsMode::None);
  economy().BuyCountUpgrade(false);
  Seconds(0.6);
  EXPECT_EQ(economy().startCount, 1);
  EXPECT_EQ(economy().countUpgrades, 0);
  EXPECT_TRUE(Shown("/Payouts/NoAds"));
  // Neither failed attempt may leave the game's clock slowed or stopped.
  EXPECT_EQ(world->time().timeScale, 1);
  EXPECT_THAT(Logged("upgradePurchased"), IsEmpty());
}

// Power 20 equals winPower, so the level pays its full 100 on top of the 30 coins held. The single
// logged transaction shows that SetReward and NextLevel together pay once.
TEST_F(EconomyTest, TheLevelRewardIsPaidOnTheNextLevelAction) {
  Start(1, 30);
  Session().passPower = 10;
  Session().winPower = 20;
  economy().SetReward(20, false);
  Interface().NextLevel();
  EXPECT_EQ(Interface().cash, 130);
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), 130);
  EXPECT_THAT(Logged("money transaction"),
              ElementsAre("amount=100 balance=130 source='levelEnd rewards' shopItem='NO SHOP'"));
}

// Three bursts serve four calls, so the fourth takes C0 again while it is still active. Its x
// differs from the first call's, so the position check proves it was moved. After four calls the
// next index is 4 modulo 3, which is 1.
TEST_F(EconomyTest, CoinBurstsOfBreakingTargetsAreUsedInTurn) {
  Start(1, 0);
  const char* paths[] = {"/Coins/C0", "/Coins/C1", "/Coins/C2", "/Coins/C0"};
  for (int i = 0; i < 4; ++i) {
    sg::Vector3 at(static_cast<float>(i), 2, 50);
    economy().PlayCoinBurst(at);
    sg::GameObject* fx = Find(paths[i]);
    EXPECT_TRUE(fx->activeSelf()) << i;
    EXPECT_EQ(fx->transform().position(), at) << i;
  }
  EXPECT_EQ(economy().nextCoinBurst, 1);
}

}  // namespace
}  // namespace game::test
