// The daily calendar: cards claimed in order, the wall-clock wait between them, early ad
// claims, skin days and the end of the calendar.
#include <gtest/gtest.h>

#include "economy/coin_flight.h"
#include "platform/ads_service.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/wall_clock.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "shop/daily_card.h"
#include "shop/daily_panel.h"
#include "shop/shop_fixture.h"
#include "shop/shop_entry.h"
#include "shop/plane_shop.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// The clock counts ticks of 100 ns: in the format tests below, 10'000'000 of them take one second
// off the wait.
constexpr std::uint64_t kNow = 638'000'000'000'000'000ull;  // some day in 2022
// One minute instead of a real day keeps the sums short. The tests step kWaitMs / 1000 + 1 = 61 s
// to be just past the end of a wait.
constexpr float kWaitMs = 60'000;
constexpr int kCards = 4;
constexpr int kSkinDay = 3;  // DAY 3 is a skin day

// The "children" key is left out when there are none, so a leaf object carries only its name,
// active flag and components.
Json Obj(const std::string& name, bool active = true, Json components = Json::array(), Json children = Json::array()) {
  Json o = {{"name", name}, {"active", active}, {"components", std::move(components)}};
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

// Builds one card with the child objects its component links to by name. Locked starts active,
// while Open and Done start hidden, so a test that finds Open or Done showing has seen the card
// switch it. Coins grow with the day: DAY 1 pays 100, DAY 4 pays 400.
Json Card(int day) {
  const std::string path = "/Daily/Cards/Day" + std::to_string(day);
  Json card = {{"type", "DailyCard"}, {"coins", 100 * day}, {"planeShop", "/Shop"}, {"dailyPanel", "/Daily"},
               {"shownWhenLocked", {"Locked"}}, {"shownWhenClaimable", {"Open"}},
               {"shownWhenClaimed", {"Done"}}, {"coinPicture", "Coins"}, {"coinsText", "Money"},
               {"fadedCoins", "Faded"}, {"dayText", "Day"}, {"header", "Header"}, {"adIcon", "Ad"}};
  // The cards form a chain through nextCard. The last one gets no link, which is how the calendar
  // ends.
  if (day < kCards) card["nextCard"] = "/Daily/Cards/Day" + std::to_string(day + 1);
  if (day == kSkinDay) {
    card["isSkinDay"] = true;
    card["skinDayObjects"] = {"Special"};
    card["skinImage"] = "Special";
    // The sprites stand in the order of the epic skin numbers, so a drawn skin 2 must show
    // "epic2".
    card["skinSprites"] = {"epic0", "epic1", "epic2", "epic3", "epic4", "epic5"};
  }
  Json text = Json::array({{{"type", "Text"}}});
  Json image = Json::array({{{"type", "Image"}}});
  return Obj("Day" + std::to_string(day), true, Json::array({card}),
             Json::array({Obj("Locked"), Obj("Open", false), Obj("Done", false), Obj("Coins", false), Obj("Money", true, text),
                          Obj("Faded", false), Obj("Day", true, text), Obj("Header", true, image), Obj("Ad", false),
                          Obj("Special", false, image)}));
}

// Adds the calendar to the shop fixture's scene, because the cards and the panel both refer to
// "/Shop". The paths collected in links must match the names Card() gives, or the panel would
// point at objects that do not exist.
Json Scene() {
  Json scene = ShopScene();
  Json cards = Json::array(), links = Json::array();
  for (int d = 1; d <= kCards; ++d) {
    cards.push_back(Card(d));
    links.push_back("/Daily/Cards/Day" + std::to_string(d));
  }
  Json timer = {{"type", "DailyPanel"}, {"countdownText", "Time"}, {"claimButton", "Claim"}, {"backButton", "Back"},
                {"cards", links}, {"planeShop", "/Shop"}, {"waitMs", kWaitMs}};
  scene["objects"].push_back(Obj("Daily", true, Json::array({timer}),
                                 Json::array({Obj("Time", true, Json::array({{{"type", "Text"}}})), Obj("Claim", false),
                                              Obj("Back"), Obj("Cards", true, Json::array(), cards)})));
  return scene;
}

class Daily : public ::testing::Test {
 protected:
  void SetUp() override { Open(w); }

  // Opens the panel in world t (as a level scene with the shop does).
  void Open(TestWorld& t) {
    // The clock goes in before the scene loads, so the first time the panel reads is kNow and not
    // the machine's own time. A second world opened by a test shares this same clock.
    t->Provide<sg::WallClock>(&clock);
    auto r = t.Load(Scene().dump(), "daily_test.json");
    ASSERT_TRUE(r.ok()) << r.error();
    t.Frames(1);
  }
  DailyPanel& timer(TestWorld& t) { return *t.Find("/Daily")->GetComponent<DailyPanel>(); }
  DailyPanel& timer() { return timer(w); }
  DailyCard& card(int day, TestWorld& t) {
    return *t.Find("/Daily/Cards/Day" + std::to_string(day))->GetComponent<DailyCard>();
  }
  DailyCard& card(int day) { return card(day, w); }
  bool Shown(const std::string& path, TestWorld& t) { return t.Find(path)->activeSelf(); }
  bool Shown(const std::string& path) { return Shown(path, w); }
  int Claimed() { return w->prefs().GetInt(keys::dayNoPref.name, 0); }
  std::string TimeText() { return w.Find("/Daily/Time")->GetComponent<sg::Text>()->text; }
  // Moves only the wall clock by the given time and then runs one frame for the panel to notice.
  // World time hardly advances, so a wait that ends here was measured on the wall clock and not by
  // adding up frames.
  void Later(float seconds) {
    clock.AddMilliseconds(static_cast<std::int64_t>(seconds * 1000));
    w.Frames(1);
  }
  // Claims through the shop rather than on a card, so the shop's link to the next card is
  // exercised as well.
  void Claim() {
    PlaneShopOf(w).ClaimDailyCard();
    w.Frames(1);
  }

  // Declared before the world because members are destroyed in reverse order: the world holds a
  // pointer to this clock and must go first.
  sg::ManualWallClock clock{kNow};
  TestWorld w;
};

TEST_F(Daily, AFreshInstallCanClaimTheFirstCardAtOnceAndItsWaitAlreadyRuns) {
  EXPECT_EQ(timer().claimable, 1);
  EXPECT_TRUE(Shown("/Daily/Claim"));
  EXPECT_FALSE(Shown("/Daily/Back"));
  EXPECT_TRUE(Shown("/Daily/Cards/Day1/Open"));
  EXPECT_TRUE(Shown("/Daily/Cards/Day2/Locked"));
  // The wait is stamped when the panel first opens, not when the first card is claimed.
  EXPECT_EQ(w->prefs().GetString(keys::LastTimeClicked), std::to_string(kNow));

  Later(20);  // the claim comes 20 s after the card became claimable
  Claim();
  EXPECT_EQ(Claimed(), 1);
  EXPECT_EQ(timer().claimable, 0);
  EXPECT_TRUE(Shown("/Daily/Cards/Day1/Done"));
  EXPECT_FALSE(Shown("/Daily/Cards/Day1/Open"));
  EXPECT_TRUE(Shown("/Daily/Cards/Day1/Faded"));
  EXPECT_TRUE(Shown("/Daily/Cards/Day2/Ad")) << "the next card can be had early with an ad";
  EXPECT_FALSE(Shown("/Daily/Claim")) << "the claim button would hand out the next card at once";
  EXPECT_TRUE(Shown("/Daily/Back"));
  // The claim came 20 s into a 60 s wait that began at kNow, so 40 s are left. A wait restarted by
  // the claim would read 0h 01m 00s.
  EXPECT_EQ(TimeText(), "0h 00m 40s");
  // 20 s + 41 s = 61 s since the stamp, one second past the wait.
  Later(41);
  EXPECT_EQ(timer().claimable, 1);
  EXPECT_TRUE(Shown("/Daily/Cards/Day2/Open"));
  EXPECT_EQ(PlaneShopOf(w).nextDailyCard.get(), &card(2).gameObject());
}

TEST_F(Daily, AClaimableCardStaysClaimableAfterARestart) {
  Claim();
  Later(kWaitMs / 1000 + 1);
  ASSERT_EQ(timer().claimable, 1);
  // A restart is played by a second world that is given just the saved daily values. The clock
  // stays where it is, so the wait is already over when the new panel opens.
  TestWorld again;
  for (const char* key : {keys::dayNoPref.name, keys::isDailyLockTimerPref.name})
    again->prefs().SetInt(key, w->prefs().GetInt(key, 0));
  again->prefs().SetString(keys::LastTimeClicked, w->prefs().GetString(keys::LastTimeClicked));
  Open(again);
  EXPECT_EQ(timer(again).claimable, 1);
  EXPECT_TRUE(Shown("/Daily/Claim", again)) << "the claim button shows although the wait ended in the earlier run";
  EXPECT_TRUE(Shown("/Daily/Cards/Day2/Open", again));
  EXPECT_TRUE(Shown("/Daily/Cards/Day1/Done", again));
}

TEST_F(Daily, AClockMovedBackwardsMakesTheNextCardClaimable) {
  Claim();
  Later(10);
  ASSERT_EQ(timer().claimable, 0);
  // One tick before the saved stamp is enough: the elapsed time wraps to a huge value and the wait
  // counts as over.
  clock.Set(kNow - 1);
  w.Frames(1);
  EXPECT_EQ(timer().claimable, 1);
  EXPECT_TRUE(Shown("/Daily/Cards/Day2/Open"));
}

TEST_F(Daily, AnEarlyAdClaimAdvancesTheDayButNotTheWait) {
  // The ad lasts 0.5 s of world time, so the w.Seconds(1) below sees it through to its reward. The
  // wall clock does not move meanwhile.
  auto ads = sg::InstallLocalAds(*w, {.mode = sg::AdsMode::Ready, .adSeconds = 0.5});
  ASSERT_TRUE(ads.ok());
  Claim();
  Later(10);
  // Kept for comparison: the ad claim must leave this stamp as it is. The wait therefore still has
  // 50 s to run and no card becomes claimable, although the day count goes to 2.
  const std::string waitBegan = w->prefs().GetString(keys::LastTimeClicked);
  card(2).ClaimWithAd();
  w.Seconds(1);
  EXPECT_EQ(Claimed(), 2);
  EXPECT_EQ(w->prefs().GetString(keys::LastTimeClicked), waitBegan);
  EXPECT_EQ(timer().claimable, 0);
  EXPECT_TRUE(Shown("/Daily/Cards/Day2/Done"));
  ASSERT_FALSE((*ads)->adRequests().empty());
  EXPECT_EQ((*ads)->adRequests().back().name, "Nextday_dailyrewards");
}

TEST_F(Daily, ASkinDayGrantsAnEpicSkinNotYetOwnedAndKeepsShowingIt) {
  DailyCard& skinDay = card(kSkinDay);
  ASSERT_TRUE(skinDay.offeredSkin) << "the shop has epic skins left to draw";
  // The number is noted before any claim, so the checks at the end compare the granted skin with
  // the one that was offered at the start.
  const int skin = skinDay.offeredSkin->number;
  EXPECT_FALSE(skinDay.offeredSkin->owned());
  EXPECT_FALSE(Shown("/Daily/Cards/Day3/Money"));
  EXPECT_TRUE(Shown("/Daily/Cards/Day3/Special"));
  EXPECT_EQ(w.Find("/Daily/Cards/Day3/Special")->GetComponent<sg::Image>()->sprite, "epic" + std::to_string(skin));
  // Cards are claimed in order, so days 1 and 2 have to be claimed and waited out before the skin
  // day can be.
  for (int day = 1; day <= kSkinDay; ++day) {
    Claim();
    Later(kWaitMs / 1000 + 1);
  }
  EXPECT_EQ(Claimed(), kSkinDay);
  EXPECT_TRUE(Item(w, EpicName(skin)).owned());
  // The skin number is saved under the card's own key. The default of -1 is no skin number, so a
  // missing entry cannot pass.
  EXPECT_EQ(w->prefs().GetInt(keys::DailyShopKey("Day3"), -1), skin);
  EXPECT_FALSE(Shown("/Daily/Cards/Day3/Special")) << "a claimed skin day hides its first special object";
}

// A coin day's coins are credited at the claim, in the same step as the day is counted, so
// a game closed while the coins fly keeps both; the flight only counts the counter up.
TEST(DailyClaim, TheCoinsAndTheDayAreSavedTogetherAtTheClaim) {
  // Builds its own world instead of using the fixture, because the payout objects must be in the
  // scene before it loads.
  sg::ManualWallClock clock{kNow};
  TestWorld w;
  w->Provide<sg::WallClock>(&clock);
  Json scene = Scene();
  scene["objects"].push_back(Json::parse(R"({"name": "Payouts", "components": [{"type": "ShopPayouts",
      "payoutFlight": "/Payouts/Flight", "cashCounter": "/Payouts/Counter"}],
    "children": [{"name": "Counter", "position": [900, 1800, 0]},
      {"name": "Flight", "components": [
        {"type": "ParticleSystem", "playOnAwake": false, "looping": false, "duration": 1, "startLifetime": 4,
         "startSpeed": 120, "startSize": 40, "maxParticles": 10, "simulationSpace": "World",
         "emission": {"rateOverTime": 0, "bursts": []}, "shape": {"shapeType": "Sphere", "radius": 30}},
        {"type": "CoinFlight", "particles": "/Payouts/Flight", "coinCount": 20, "flightSeconds": 0.5}]}]})"));
  auto r = w.Load(scene.dump(), "daily_claim_test.json");
  ASSERT_TRUE(r.ok()) << r.error();
  w.Frames(1);
  // The level is already running, so the saved cash and the level's own cash are both set to 40.
  // Setting one alone would leave the two apart before the claim.
  w->prefs().SetInt(keys::cashPref.name, 40);
  LevelInterface::Instance->cash = 40;
  // Called directly and not through a helper that also runs a frame: the next two checks must see
  // 40 + 100 = 140 and the day count with no frame in between.
  PlaneShopOf(w).ClaimDailyCard();  // DAY 1: 100 coins
  EXPECT_EQ(w->prefs().GetInt(keys::cashPref.name, 0), 140);
  EXPECT_EQ(w->prefs().GetInt(keys::dayNoPref.name, 0), 1);
  w.Frames(1);
  EXPECT_EQ(LevelInterface::Instance->shownCash(), 40) << "the coins are still to fly";
  EXPECT_TRUE(w.Find("/Payouts/Flight")->GetComponent<CoinFlight>()->flying());
  // Long enough for the 0.5 s flight to end and the counter to catch up with the saved sum.
  w.Seconds(3);
  EXPECT_EQ(LevelInterface::Instance->shownCash(), 140);
  EXPECT_EQ(w->prefs().GetInt(keys::cashPref.name, 0), 140) << "the landing coins pay nothing more";
}

TEST_F(Daily, AfterTheLastCardTheClaimButtonDoesNothing) {
  for (int day = 1; day <= kCards; ++day) {
    Claim();
    Later(kWaitMs / 1000 + 1);
  }
  ASSERT_EQ(Claimed(), kCards);
  // A further whole wait passes after the last claim, to show that time alone does not bring the
  // claim button back.
  Later(kWaitMs / 1000 + 1);
  EXPECT_FALSE(Shown("/Daily/Claim"));
  EXPECT_TRUE(Shown("/Daily/Back"));
  EXPECT_EQ(TimeText(), timer().allCollectedText);
  Claim();
  EXPECT_EQ(Claimed(), kCards);
}

// Fractions are cut off, not rounded: 59.4 and 59.6 both read 59 s. 83049 s is 23 h (82800), 4 min
// (240) and 9 s. A negative rest reads as zero.
TEST(DailyPanelFormat, CountdownReadsHoursMinutesSeconds) {
  struct Case {
    float seconds;
    const char* text;
  } cases[] = {{83049, "23h 04m 09s"}, {59.4f, "0h 00m 59s"}, {3600, "1h 00m 00s"}, {-5, "0h 00m 00s"},
               {86399.7f, "23h 59m 59s"}, {59.6f, "0h 00m 59s"}};
  for (const Case& c : cases) EXPECT_EQ(DailyPanel::FormatRemaining(c.seconds), c.text) << c.seconds;
}

// With the clock one second past the stamp, 60 s - 1 s = 59 s remain. One tick before the stamp
// the unsigned difference wraps to nearly 2^64 ticks, about 1.8e12 s, so the rest is far below
// zero and the wait counts as over.
TEST(DailyPanelFormat, RemainingWrapsWhenTheClockReadsEarlier) {
  EXPECT_FLOAT_EQ(DailyPanel::Remaining(kNow + 10'000'000, kNow, 60'000), 59);
  EXPECT_LT(DailyPanel::Remaining(kNow - 1, kNow, 60'000), -1e9f);
}

}  // namespace
}  // namespace game::test
