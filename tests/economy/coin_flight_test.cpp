// The win panel's multiplier meter and the coin flight that shows its reward landing.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "economy/economy_fixture.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

class CoinFlightTest : public EconomyFixture {
 protected:
  RewardMultiplierMeter& ShowMeter(int reward) {
    economy().currentReward = reward;
    Find("/Meter")->SetActive(true);  // the win panel comes up with the reward final
    return *Find("/Meter")->GetComponent<RewardMultiplierMeter>();
  }
  CoinFlight& flight() { return *Find("/Payouts/Flight")->GetComponent<CoinFlight>(); }
  sg::ParticleSystem& coins() { return *Find("/Payouts/Flight")->GetComponent<sg::ParticleSystem>(); }
  int Shakes() const {
    return static_cast<int>(std::count(vibration->calls().begin(), vibration->calls().end(), sg::HapticKind::Medium));
  }
};

TEST_F(CoinFlightTest, TheMeterShowsTheRewardOfTheZoneTheNeedleIsIn) {
  Start(1, 0);
  RewardMultiplierMeter& meter = ShowMeter(250);
  EXPECT_EQ(meter.reward, 250);
  for (auto [zone, text] : {std::pair{2, "+750"}, {1, "+500"}, {0, "+250"}}) {
    meter.SetReward(zone);
    EXPECT_EQ(TextOf("/Meter/Text"), text);
  }
  EXPECT_EQ(meter.currentMultiplier, 1);
  meter.SetReward(7);  // a zone the meter does not have changes nothing
  EXPECT_EQ(meter.currentMultiplier, 1);
}

// 250 x 1 is paid at the grant, exactly as shown; its 30 coins (8 each, the last 18) only
// count the counter up to it.
TEST_F(CoinFlightTest, AMultipliedRewardIsPaidAtTheGrantAndMovesOnWithoutAnInterstitial) {
  Start(3, 10);
  RewardMultiplierMeter& meter = ShowMeter(250);
  meter.SetReward(0);
  meter.OfferMultiplyAd();
  sg::Animator& needle = *Find("/Meter")->GetComponent<sg::Animator>();
  EXPECT_EQ(needle.speed, 0);
  EXPECT_FALSE(needle.enabled());
  Seconds(0.6);  // the ad
  EXPECT_THAT(Logged("money transaction"),
              ElementsAre("amount=250 balance=10 source='DynamicRewardedBar' shopItem='NO SHOP'"));
  EXPECT_EQ(flight().coinCount, 30);
  Seconds(0.3);
  EXPECT_EQ(coins().particleCount(), 30);
  EXPECT_EQ(Interface().cash, 260);  // paid and saved before the coins arrive
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), 260);
  EXPECT_EQ(Interface().shownCash(), 10);
  Seconds(1.0);
  EXPECT_EQ(Interface().shownCash(), 260);
  EXPECT_EQ(Shakes(), 15);  // every second coin
  EXPECT_FALSE(flight().buzzPhase);
  EXPECT_EQ(Interface().levelNumber, 3);
  Seconds(0.7);  // two seconds after the reward the level is skipped on
  EXPECT_EQ(prefs->GetInt(keys::levelNoPref.name, 0), 4);
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), 260);
  EXPECT_THAT(AdRequests(), ElementsAre("rewarded:Mutiplier_Money"));
}

TEST_F(CoinFlightTest, ADeclinedMultiplierLeavesTheNeedleStoppedAndPaysNothing) {
  Start(1, 10);
  ads->SetMode(sg::AdsMode::Decline);
  RewardMultiplierMeter& meter = ShowMeter(100);
  meter.OfferMultiplyAd();
  Seconds(3);
  EXPECT_FALSE(Find("/Meter")->GetComponent<sg::Animator>()->enabled());
  EXPECT_EQ(Interface().cash, 10);
  EXPECT_EQ(Interface().levelNumber, 1);
  EXPECT_TRUE(Logged("money transaction").empty());
  // The plain reward is still there.
  Interface().NextLevel();
  EXPECT_EQ(Interface().cash, 110);
}

// What the meter shows is what is paid: the old coin-by-coin credit of a truncated share paid
// 180 for "+200" (30 coins of 6).
TEST_F(CoinFlightTest, TheMultipliedRewardPaysExactlyWhatTheMeterShows) {
  struct Case {
    int reward, zone;
    const char* shown;
    int paid;
  } cases[] = {{100, 1, "+200", 200}, {75, 2, "+225", 225}, {33, 0, "+33", 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Start(1, 5);
    RewardMultiplierMeter& meter = ShowMeter(c.reward);
    meter.SetReward(c.zone);
    EXPECT_EQ(TextOf("/Meter/Text"), c.shown);
    meter.OfferMultiplyAd();
    Seconds(2.5);
    EXPECT_EQ(Interface().shownCash(), 5 + c.paid);
    EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), 5 + c.paid);
  }
}

// The jackpot boss's chest is credited as its panel shows and its 40 coins fly from the
// screen centre; the transaction is sent once with the balance the chest makes.
TEST_F(CoinFlightTest, TheBossChestIsPaidAtOnceAndShownByACoinFlight) {
  Start(4, 30);
  Interface().bossChestReward = 2000;
  Interface().bossChestCoins = 40;
  Interface().JackpotBossReward();
  Seconds(3.7);  // the chest, then the reward panel
  EXPECT_EQ(Interface().cash, 2030);
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), 2030);
  EXPECT_EQ(flight().coinCount, 40);
  EXPECT_LT(Interface().shownCash(), 2030) << "the counter waits for the coins";
  EXPECT_THAT(Logged("money transaction"),
              ElementsAre("amount=2000 balance=2030 source='Boss Kill Reward' shopItem='NO SHOP'"));
  Seconds(2);
  EXPECT_EQ(Interface().shownCash(), 2030);
  EXPECT_EQ(Interface().cash, 2030);
}

TEST(CoinFlightShare, EqualWholeSharesAndTheLastCoinCarriesTheRemainder) {
  struct Case {
    int total, count;
    std::vector<int> shares;
  } cases[] = {
      {150, 20, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 17}},
      {100, 7, {14, 14, 14, 14, 14, 14, 16}},
      {2000, 40, std::vector<int>(40, 50)},
      {3, 5, {0, 0, 0, 0, 3}},
      {0, 3, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<int> got;
    for (int i = 0; i < c.count; ++i) got.push_back(CoinFlight::Share(c.total, c.count, i));
    EXPECT_EQ(got, c.shares) << c.total << " in " << c.count;
  }
}

// The flight pays nothing itself: the counter holds the payout back and counts up coin by
// coin to exactly the balance, and coins that die on the way hand their part over at the end.
TEST_F(CoinFlightTest, AFlightOnlyCountsTheCounterUpToCoinsAlreadyPaid) {
  Start(1, 0);
  sg::Text& counter = *world->CreateGameObject("CashText")->AddComponent<sg::Text>();
  Interface().cashText = &counter;
  flight().coinCount = 7;
  Interface().AddCash(100);
  flight().Fly(540, 960, 0, &Find("/Counter")->transform(), 100, false);
  EXPECT_EQ(counter.text, "0");
  std::vector<int> shown;
  for (int i = 0; i < 150 && flight().flying(); ++i) {
    Frames(1);
    if (shown.empty() || shown.back() != Interface().shownCash()) shown.push_back(Interface().shownCash());
  }
  EXPECT_EQ(Interface().cash, 100);
  EXPECT_EQ(counter.text, "100");
  EXPECT_EQ(shown.back(), 100);
  for (int v : shown) EXPECT_TRUE(v == 100 || v % 14 == 0) << v;  // 14 a coin, the last 16
  // Coins that die before they are on their way show their part when the flight ends.
  coins().startLifetime = 0.3f;
  Interface().AddCash(100);
  flight().Fly(540, 960, 0, &Find("/Counter")->transform(), 100, false);
  EXPECT_EQ(counter.text, "100");
  Seconds(5);
  EXPECT_EQ(counter.text, "200");
  EXPECT_FALSE(flight().flying());
  // A flight switched off mid-way shows everything it held back.
  coins().startLifetime = 4;
  Interface().AddCash(50);
  flight().Fly(540, 960, 0, &Find("/Counter")->transform(), 50, false);
  Seconds(0.6);
  Find("/Payouts/Flight")->SetActive(false);
  EXPECT_EQ(counter.text, "250");
  EXPECT_EQ(prefs->GetInt(keys::cashPref.name, 0), 250);
}

}  // namespace
}  // namespace game::test
