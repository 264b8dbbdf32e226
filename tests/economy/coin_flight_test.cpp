// The win panel's multiplier meter and the coin flight that pays its reward coin by coin.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>

#include "economy/economy_fixture.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "session/ingame_ui.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

class CoinFlightTest : public EconomyFixture {
 protected:
  moneymeter& ShowMeter(int reward) {
    eco().CurrentReward = reward;
    Find("/Meter")->SetActive(true);  // the win panel comes up with the reward final
    return *Find("/Meter")->GetComponent<moneymeter>();
  }
  ParticleControlScript& flight() { return *Find("/Payouts/Flight")->GetComponent<ParticleControlScript>(); }
  sg::ParticleSystem& coins() { return *Find("/Payouts/Flight")->GetComponent<sg::ParticleSystem>(); }
  int Shakes() const {
    return static_cast<int>(std::count(vibration->calls().begin(), vibration->calls().end(), sg::HapticKind::Medium));
  }
};

TEST_F(CoinFlightTest, TheMeterShowsTheRewardOfTheZoneTheNeedleIsIn) {
  Start(1, 0);
  moneymeter& meter = ShowMeter(250);
  EXPECT_EQ(meter.reward, 250);
  for (auto [zone, text] : {std::pair{2, "+750"}, {1, "+500"}, {0, "+250"}}) {
    meter.SetReward(zone);
    EXPECT_EQ(TextOf("/Meter/Text"), text);
  }
  EXPECT_EQ(meter.multiVal, 1);
  meter.SetReward(7);  // a zone the meter does not have changes nothing
  EXPECT_EQ(meter.multiVal, 1);
}

// 250 x 1 flies 30 coins of 8 each: 240 reach the counter, the remainder is not paid.
TEST_F(CoinFlightTest, AMultipliedRewardFliesThirtyCoinsAndMovesOnWithoutAnInterstitial) {
  Start(3, 10);
  moneymeter& meter = ShowMeter(250);
  meter.SetReward(0);
  meter.RVExtraMoney();
  sg::Animator& needle = *Find("/Meter")->GetComponent<sg::Animator>();
  EXPECT_EQ(needle.speed, 0);
  EXPECT_FALSE(needle.enabled());
  Seconds(0.6);  // the ad
  EXPECT_THAT(Logged("money transaction"),
              ElementsAre("amount=250 balance=10 source='DynamicRewardedBar' shopItem='NO SHOP'"));
  EXPECT_EQ(flight().coinsCount, 30);
  Seconds(0.3);
  EXPECT_EQ(coins().particleCount(), 30);
  EXPECT_EQ(ui().cashPref, 10);  // nothing is paid before the coins arrive
  Seconds(1.0);
  EXPECT_EQ(ui().cashPref, 250);
  EXPECT_EQ(Shakes(), 15);  // every second coin
  EXPECT_FALSE(flight().isShaking);
  EXPECT_EQ(ui().levelNoPref, 3);
  Seconds(0.7);  // two seconds after the reward the level is skipped on
  EXPECT_EQ(prefs->GetInt(keys::levelNoPref.name, 0), 4);
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), 250);
  EXPECT_THAT(AdRequests(), ElementsAre("rewarded:Mutiplier_Money"));
}

TEST_F(CoinFlightTest, ADeclinedMultiplierLeavesTheNeedleStoppedAndPaysNothing) {
  Start(1, 10);
  ads->SetMode(sg::AdsMode::Decline);
  moneymeter& meter = ShowMeter(100);
  meter.RVExtraMoney();
  Seconds(3);
  EXPECT_FALSE(Find("/Meter")->GetComponent<sg::Animator>()->enabled());
  EXPECT_EQ(ui().cashPref, 10);
  EXPECT_EQ(ui().levelNoPref, 1);
  EXPECT_TRUE(Logged("money transaction").empty());
  // The plain reward is still there.
  ui().NextLevel();
  EXPECT_EQ(ui().cashPref, 110);
}

TEST_F(CoinFlightTest, AFlightPaysTheTruncatedShareForEveryCoinThatArrives) {
  Start(1, 0);
  flight().coinsCount = 7;
  flight().PlayControlledParticles(540, 960, 0, &Find("/Counter")->transform(), 100, false);
  Seconds(2);
  EXPECT_EQ(ui().cashPref, 98);  // 7 x 14
  // Coins that die before they are on their way pay nothing.
  coins().startLifetime = 0.3f;
  flight().PlayControlledParticles(540, 960, 0, &Find("/Counter")->transform(), 100, false);
  Seconds(5);
  EXPECT_EQ(ui().cashPref, 98);
  EXPECT_FALSE(flight().flying());
}

}  // namespace
}  // namespace game::test
