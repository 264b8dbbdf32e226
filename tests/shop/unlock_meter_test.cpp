/*
 * Runs the unlock meter over won levels and checks the saved progress, the offer, and what a
 * claim, a refusal or a missing ad leaves behind. WinLevel reloads the scene in the same world
 * while saved values stay, so several calls in a row act as a run of levels. The last part tests
 * another meter, which fills to a set percent, in a scene extended for it.
 */
#include "economy/unlock_meter.h"

#include <gtest/gtest.h>

#include "economy/reward_fill_meter.h"
#include "platform/ads_service.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "shop/gun_shop.h"
#include "shop/shop_fixture.h"
#include "shop/shop_entry.h"
#include "shop/plane_shop.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// One won level: the scene loads for level number `level` and its win panel shows.
struct Level {
  sg::Ref<UnlockMeter> meter;
  bool completed = false;
};
Level WinLevel(TestWorld& w, int level, float share = 0.5f) {
  // The level number counts from zero, so mission ten is number 9, and it has to be saved before
  // the scene loads.
  w->prefs().SetInt("levelNoPref", level);
  LoadShop(w, {.meterShare = share});
  Level out;
  out.meter = ShowWinPanel(w);
  // The offer is inactive in a fresh scene, so finding it active means this win completed the
  // meter.
  out.completed = Active(w, "/Win/Offer");
  return out;
}

TEST(UnlockMeter, SharesOfTheFirstMetersFollowTheirCount) {
  struct Case {
    // The first value is the count of meters completed so far. Counts 0 to 4 give shares of 0.5,
    // 0.25, 0.25, 0.5 and 0.2, hence the 2, 4, 4, 2 and 5 levels per meter in the next test. At
    // count 4 both first-load values give 0.2.
    int unlocked;
    float firstLoad, share;
  } cases[] = {{0, 0, 0.5f}, {1, 1, 0.25f}, {2, 1, 0.25f}, {3, 1, 0.5f}, {4, 1, 0.2f}, {5, 1, 0.25f}, {4, 0, 0.2f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(UnlockMeter::ShareFor(c.unlocked, c.firstLoad, 0.5f), c.share) << c.unlocked;
}

TEST(UnlockMeter, LevelsPerMeterWithADesignerShareOfAHalf) {
  TestWorld w;
  // Missions that are not multiples of five, so no meter is held back.
  int level = 0, levels = 0;
  std::vector<int> perMeter;
  // The levels count restarts at each completed meter, so the bound of 40 stops the loop when a
  // single meter fails to fill.
  while (perMeter.size() < 5 && levels < 40) {
    // Number 4 is mission 5, so it is skipped, and so is every fifth number after it.
    if ((level + 1) % 5 == 0) ++level;
    Level l = WinLevel(w, level++);
    ++levels;
    if (l.completed) {
      perMeter.push_back(levels);
      levels = 0;
      ASSERT_TRUE(l.meter);
      l.meter->Decline();
      w.Frames(1);
    }
  }
  EXPECT_EQ(perMeter, (std::vector<int>{2, 4, 4, 2, 5}));
}

TEST(UnlockMeter, AMeterFullInMissionTenCompletesInMissionEleven) {
  TestWorld w;
  // With one meter completed the share is 0.25, so 0.75 would reach 1 on this win. Mission ten
  // holds it: neither the picture nor the saved value moves, and mission eleven starts from the
  // same 0.75.
  w->prefs().SetFloat("rewardLoadFillerPref", 0.75f);
  w->prefs().SetInt("rewradFirstLoad", 1);
  w->prefs().SetInt("rewardUnlockedNo", 1);
  Level ten = WinLevel(w, 9);
  EXPECT_FALSE(ten.completed);
  EXPECT_FLOAT_EQ(w.Find("/Win/Meter/Fill")->GetComponent<sg::Image>()->fillAmount(), 0.75f);
  EXPECT_FLOAT_EQ(w->prefs().GetFloat("rewardLoadFillerPref", 0), 0.75f) << "nothing saved";
  EXPECT_EQ(w.Find("/Win/Meter/Percent")->GetComponent<sg::Text>()->text, "75% UNLOCKED");

  Level eleven = WinLevel(w, 10);
  EXPECT_TRUE(eleven.completed);
  EXPECT_FLOAT_EQ(w->prefs().GetFloat("rewardLoadFillerPref", 1), 0);
  EXPECT_EQ(w->prefs().GetInt("rewardUnlockedNo", 0), 2);
}

TEST(UnlockMeter, DeclinedPlaneKeepsThePositionAdvancedAndTheMark) {
  TestWorld w;
  // With no meter completed the share is 0.5, so starting from a half fills the meter in one win.
  w->prefs().SetFloat("rewardLoadFillerPref", 0.5f);
  Level l = WinLevel(w, 0);
  ASSERT_TRUE(l.completed);
  EXPECT_EQ(l.meter->rewardKindName, "Plane");
  EXPECT_EQ(l.meter->offeredPlane, 1);
  EXPECT_EQ(w.Find("/Win/Offer/Title")->GetComponent<sg::Text>()->text, "NEW JET");
  l.meter->Decline();
  w.Frames(1);
  EXPECT_FALSE(l.meter) << "the meter goes";
  // Completing the meter moved the position from 0 to 1, and declining leaves it there; a claim
  // would bring it back down.
  EXPECT_EQ(w->prefs().GetInt("planeUnlockNoPref", 0), 1);
  EXPECT_EQ(w->prefs().GetInt("planeShopindiPref", -1), 1);
  EXPECT_EQ(w->prefs().GetInt("isPlaneReward", 0), 1) << "the next meter fills toward a gun";
}

// The card shows the offered item itself: its picture in its own colour and its name.
TEST(UnlockMeter, TheOfferShowsTheItemsPictureColourAndName) {
  struct Case {
    int rewardKind;
    const char* sprite;
  };
  for (const Case& c : {Case{0, "jet"}, Case{1, "gun"}}) {
    TestWorld w;
    w->prefs().SetFloat("rewardLoadFillerPref", 0.5f);
    w->prefs().SetInt("isPlaneReward", c.rewardKind);
    Level l = WinLevel(w, 0);
    ASSERT_TRUE(l.completed) << c.sprite;
    const bool plane = c.rewardKind == 0;
    // Kind 0 offers a plane and kind 1 a gun, and their numbers are kept in different places: the
    // meter holds the plane's and the gun shop the gun's.
    const int no = plane ? l.meter->offeredPlane : l.meter->gunShop->rewardGun;
    const auto& names = plane ? l.meter->planeNames : l.meter->gunNames;
    const auto& colors = plane ? l.meter->planeColors : l.meter->gunColors;
    ASSERT_TRUE(no >= 0 && no < static_cast<int>(names.size()) && no < static_cast<int>(colors.size())) << c.sprite;
    const auto i = static_cast<std::size_t>(no);
    EXPECT_EQ(w.Find("/Win/Offer/ItemName")->GetComponent<sg::Text>()->text, names[i]) << c.sprite;
    const sg::Image* badge = w.Find("/Win/Offer/Badge")->GetComponent<sg::Image>();
    EXPECT_EQ(badge->sprite, c.sprite);
    EXPECT_EQ(badge->color, colors[i]) << c.sprite;
  }
}

TEST(UnlockMeter, ClaimsAlternatePlaneAndGun) {
  TestWorld w;
  auto ads = sg::InstallLocalAds(*w, {.mode = sg::AdsMode::Ready, .adSeconds = 0.5});
  ASSERT_TRUE(ads.ok());
  w->prefs().SetInt("rewradFirstLoad", 1);
  w->prefs().SetInt("rewardUnlockedNo", 1);
  std::vector<std::string> kinds;
  for (int round = 0; round < 3; ++round) {
    // Setting the filler before each round makes every win complete: the shares after one, two and
    // three finished meters are 0.25, 0.25 and 0.5, each enough to reach 1 from 0.75.
    w->prefs().SetFloat("rewardLoadFillerPref", 0.75f);
    Level l = WinLevel(w, round);
    ASSERT_TRUE(l.completed) << round;
    kinds.push_back(l.meter->rewardKindName);
    l.meter->ClaimWithAd();
    w.Seconds(1);
    EXPECT_TRUE(LevelInterface::Instance->skipAds);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"Plane", "Gun", "Plane"}));
  auto requests = (*ads)->adRequests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].name, "RVRewardPlane");
  EXPECT_EQ(requests[1].name, "RVRewardGun");
  // The position goes from 0 to 1 on completion and back to 0 on the claim. With Jet1 gone from
  // the planes left, position 0 then means Jet2.
  EXPECT_TRUE(Item(w, JetName(1)).owned());
  EXPECT_TRUE(Item(w, JetName(2)).owned()) << "the claimed plane moved the position on to the next";
  // The counter starts at 1: the second of the guns left.
  EXPECT_TRUE(Item(w, GunName(2)).owned());
  EXPECT_EQ(w->prefs().GetInt("gunSHopNoPref", 9), 1) << "raised by the meter, lowered by the unlock";
  EXPECT_EQ(w->prefs().GetInt("planeUnlockNoPref", 9), 0) << "claims give back the advance";
  EXPECT_EQ(w->prefs().GetInt("planeShopindiPref", 9), -1);
}

TEST(UnlockMeter, ARunOutKindSwitchesTheMeterToTheOther) {
  TestWorld w;
  for (int i = 0; i < kGuns; ++i) w->prefs().SetInt(GunName(i), 1);
  w->prefs().SetInt("isPlaneReward", 1);
  Level l = WinLevel(w, 0);
  EXPECT_FALSE(l.meter) << "no gun left: the meter goes for this level";
  EXPECT_EQ(w->prefs().GetInt("isPlaneReward", 1), 0);
  EXPECT_FALSE(w->prefs().HasKey("rewardLoadFillerPref")) << "no progress this level";
}

TEST(UnlockMeter, AReplayedLevelFillsNothing) {
  TestWorld w;
  // With this value saved, a win of level number 0 counts as a replay, so the meter goes before it
  // saves any progress.
  w->prefs().SetInt("levelwinEventPref", 1);
  Level l = WinLevel(w, 0);
  EXPECT_FALSE(l.meter);
  EXPECT_FALSE(w->prefs().HasKey("rewardLoadFillerPref"));
}

TEST(UnlockMeter, NoAdLeavesTheOfferUp) {
  TestWorld w;
  auto ads = sg::InstallLocalAds(*w, {.mode = sg::AdsMode::None});
  ASSERT_TRUE(ads.ok());
  w->prefs().SetFloat("rewardLoadFillerPref", 0.5f);
  Level l = WinLevel(w, 0);
  ASSERT_TRUE(l.completed);
  l.meter->ClaimWithAd();
  w.Seconds(1);
  // Unlike a decline, a claim that finds no ad keeps the meter and its offer, so the choice stays
  // open.
  EXPECT_TRUE(l.meter);
  EXPECT_TRUE(Active(w, "/Win/Offer"));
  EXPECT_FALSE(Item(w, JetName(1)).owned());
}

// The plane levels' meter ---------------------------------------------------------------------

Json FillScene(float percent) {
  // The name shown is picked by unlockedPlane, so 0 gives Jet 1. The panel and buttons it points
  // at are root objects, apart from the win panel's own offer.
  Json meter = {{"name", "Meter"},
                {"components",
                 {{{"type", "RewardFillMeter"}, {"isPlaneLevel", true}, {"planeFillPercent", percent}, {"unlockedPlane", 0},
                   {"fillImage", "Fill"}, {"percentText", "Percent"}, {"lockedPlanes", {"Fill", "Fill"}},
                   {"planeNames", {"Jet 1", "Jet 2"}}, {"unlockNameText", "Name"}, {"unlockPanel", "/Offer"},
                   {"nextButton", "/Next"}, {"retryButton", "/Buttons"}}}},
                {"children",
                 {{{"name", "Fill"}, {"components", {{{"type", "Image"}, {"imageType", "Filled"}}}}},
                  {{"name", "Percent"}, {"components", {{{"type", "Text"}}}}},
                  {{"name", "Name"}, {"components", {{{"type", "Text"}}}}}}}};
  Json scene = ShopScene({.withAds = false});
  for (const char* n : {"Offer", "Next", "Buttons"}) scene["objects"].push_back({{"name", n}, {"active", false}});
  scene["objects"].push_back(meter);
  return scene;
}

TEST(RewardFillMeter, APlaneLevelMeterFillsToItsShareAndOffersOnlyAtAHundred) {
  struct Case {
    float percent;
    const char* text;
    bool offer;
  } cases[] = {{60, "60 % Unlocked", false}, {100, nullptr, true}};
  for (const Case& c : cases) {
    TestWorld w;
    auto r = w.Load(FillScene(c.percent).dump(), "fill.json");
    ASSERT_TRUE(r.ok()) << r.error();
    w.Seconds(2);
    // A full meter stops its text as it offers the plane.
    if (c.text) {
      EXPECT_EQ(w.Find("/Meter/Percent")->GetComponent<sg::Text>()->text, c.text);
    }
    EXPECT_EQ(Active(w, "/Offer"), c.offer) << c.percent;
    EXPECT_EQ(Active(w, "/Next"), !c.offer);
    EXPECT_TRUE(Active(w, "/Buttons"));
    EXPECT_EQ(w.Find("/Meter/Name")->GetComponent<sg::Text>()->text, "Jet 1");
    // Offering the plane leaves this mark; -1 is only the default for a key that was not saved.
    EXPECT_EQ(w->prefs().GetInt("planeShopindiPref", -1), c.offer ? 1 : -1);
  }
}

TEST(RewardFillMeter, PercentRoundsHalvesToEven) {
  struct Case {
    // The fill is the part still covered, so the percent is 100 times one minus it: 0.4 gives 60.
    // A fill of 0.125 leaves 87.5, which goes to the even 88, and 0.995 leaves about half a
    // percent, which goes to 0.
    float fill, percent;
  } cases[] = {{1, 0}, {0, 100}, {0.4f, 60}, {0.125f, 88}, {0.995f, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(RewardFillMeter::PercentOf(c.fill), c.percent) << c.fill;
}

}  // namespace
}  // namespace game::test
