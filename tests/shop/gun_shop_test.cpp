/*
 * Checks how the gun shop picks, grants and marks guns. The saved counter gunSHopNoPref steers the
 * choice of the next gun: the meter and the bonus chest both start from it, and granting a gun
 * changes it. Most of the state comes from prefs that the shop reads as it loads, so a test writes
 * them before LoadShop and afterwards works on the loaded shop. The edges covered are a counter
 * below zero, one past the guns left, and no gun left at all.
 */
#include "shop/gun_shop.h"

#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "shop/shop_fixture.h"
#include "shop/shop_entry.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

TEST(GunShop, UnlockingAGunLowersTheCounterAndACompletedMeterRaisesIt) {
  TestWorld w;
  w->prefs().SetInt("gunSHopNoPref", 2);
  LoadShop(w);
  GunShop& guns = GunShopOf(w);
  guns.currentEntry = &Item(w, GunName(2));
  guns.GrantEntry(true);
  EXPECT_EQ(w->prefs().GetInt("gunSHopNoPref", 0), 1);
  EXPECT_EQ(guns.selectedGun, 2) << "an unlocked gun is the one in use";
  EXPECT_EQ(w->prefs().GetInt("gunNoPref", 0), 2);

  // Positions count from 0. The grant lowered the counter from 2 to 1, and position 1 of the guns
  // left is gun 3.
  guns.ChooseMeterGun(false);  // position 1 among guns 1 and 3
  EXPECT_EQ(guns.rewardGun, 3);
  // Passing true completes the meter: the counter rises back to 2 and the chosen gun gets the new
  // mark.
  guns.ChooseMeterGun(true);
  EXPECT_EQ(w->prefs().GetInt("gunSHopNoPref", 0), 2);
  EXPECT_EQ(w->prefs().GetInt("gunShopindiPref", -1), 3) << "the gun of the meter is marked new";
}

// A counter of -3 is treated as position 0, which is gun 1 with none bought yet.
TEST(GunShop, MeterChoiceNeverIndexesWithACounterBelowZero) {
  TestWorld w;
  w->prefs().SetInt("gunSHopNoPref", -3);
  LoadShop(w);
  GunShopOf(w).ChooseMeterGun(false);
  EXPECT_EQ(GunShopOf(w).rewardGun, 1) << "the first gun not owned";
  EXPECT_EQ(GunShopOf(w).offeredGun, 1);
  EXPECT_TRUE(Active(w, "/Stage/GunMount/Guns/G1"));
}

TEST(GunShop, WithEveryGunOwnedBothChoicesAreTheCounter) {
  TestWorld w;
  for (int i = 0; i < kGuns; ++i) w->prefs().SetInt(GunName(i), 1);
  w->prefs().SetInt("gunSHopNoPref", 6);
  LoadShop(w);
  EXPECT_EQ(GunShopOf(w).gunsLeft(), 0);
  GunShopOf(w).ChooseMeterGun(false);
  // With no gun left there is nothing to index, so the counter itself comes back as the choice.
  EXPECT_EQ(GunShopOf(w).rewardGun, 6);
  EXPECT_EQ(GunShopOf(w).ChooseBonusGun(), 6);
  GunShopOf(w).GrantRewardGun();  // gun 6 does not exist: nothing is granted
  EXPECT_EQ(w->prefs().GetInt("gunSHopNoPref", 0), 6);
}

TEST(GunShop, BonusChestUnlocksTheGunTheLevelShowed) {
  TestWorld w;
  w->prefs().SetInt("gunSHopNoPref", 2);
  LoadShop(w);
  // The bonus choice reads the counter differently from the meter: with guns 1, 2 and 3 left,
  // counter 2 gives gun 2, where a position from 0 would give gun 3.
  int shown = GunShopOf(w).ChooseBonusGun();
  EXPECT_EQ(shown, 2);
  GunShopOf(w).GrantRewardGun();
  EXPECT_TRUE(Item(w, GunName(2)).owned());
  EXPECT_TRUE(LevelInterface::Instance->skipAds);
  EXPECT_EQ(w->prefs().GetInt("gunShopindiPref", 0), -1);
}

TEST(GunShop, BonusGunPastTheListIsARandomGunLeft) {
  TestWorld w;
  w->prefs().SetInt("gunSHopNoPref", 5);
  LoadShop(w);
  for (int i = 0; i < 10; ++i) {
    int g = GunShopOf(w).ChooseBonusGun();
    // Both the saved counter and the shop's copy are put back to 5, so each of the ten random
    // draws starts past the end of the list.
    w->prefs().SetInt("gunSHopNoPref", 5);
    GunShopOf(w).rewardCounter = 5;
    EXPECT_TRUE(g >= 1 && g <= 3) << g;
  }
}

TEST(GunShop, GunButtonShowsFromLevelThree) {
  struct Case {
    int level;
    bool shown;
  } cases[] = {{0, false}, {2, false}, {3, true}, {8, true}};
  for (const Case& c : cases) {
    // Each case gets a fresh world, so no level or button state carries over.
    TestWorld w;
    w->prefs().SetInt("levelNoPref", c.level);
    LoadShop(w);
    EXPECT_EQ(Active(w, "/Badges/GunButton"), c.shown) << c.level;
  }
}

TEST(GunShop, OpeningRefreshesEveryEntryAndSelectsTheGunInUse) {
  TestWorld w;
  w->prefs().SetInt(GunName(2), 1);
  w->prefs().SetInt("gunNoPref", 2);
  w->prefs().SetInt("gunShopindiPref", 3);
  w->prefs().SetInt("levelNoPref", 5);
  LoadShop(w);
  EXPECT_TRUE(Active(w, "/Badges/Gun"));
  GunShopOf(w).OpenShop();
  EXPECT_TRUE(Active(w, "/GunPanel"));
  EXPECT_TRUE(Active(w, "/GunPanel/Tab/Items/Gun2/Selected"));
  EXPECT_TRUE(Active(w, "/GunPanel/Tab/Items/Gun3/Badge"));
  EXPECT_TRUE(Active(w, "/Stage/GunMount/Guns/G2"));
  // Gun 3 is not owned. Pressing it still makes it the current entry, clears its new mark and
  // moves the selection off gun 2.
  Item(w, GunName(3)).OnButtonPress();
  EXPECT_EQ(w->prefs().GetInt("gunShopindiPref", 0), -1);
  EXPECT_FALSE(Active(w, "/Badges/Gun"));
  EXPECT_EQ(GunShopOf(w).currentEntry.get(), &Item(w, GunName(3)));
  EXPECT_FALSE(Active(w, "/GunPanel/Tab/Items/Gun2/Selected"));
}

TEST(GunShop, DefendRewardOnlyInALevelPlayedThroughItsOffer) {
  TestWorld w;
  LoadShop(w);
  GunShopOf(w).offeredGun = 2;
  // Without isAdLevel the offer is ignored. The same call grants gun 2 once the flag is set.
  GunShopOf(w).GrantDefendGun(0);
  EXPECT_FALSE(Item(w, GunName(2)).owned());
  GunShopOf(w).isAdLevel = true;
  GunShopOf(w).GrantDefendGun(0);
  EXPECT_TRUE(Item(w, GunName(2)).owned());
  // Granting an owned gun again does not count it twice.
  int counter = w->prefs().GetInt("gunSHopNoPref", 0);
  GunShopOf(w).GrantDefendGun(0);
  EXPECT_EQ(w->prefs().GetInt("gunSHopNoPref", 0), counter);
}

}  // namespace
}  // namespace game::test
