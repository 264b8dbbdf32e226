/*
 * Checks how the gun shop picks, grants and shows guns. Each test writes saved values into a new
 * world, loads the shop scene and then calls the manager, so the values must be in place before
 * LoadShop. The results are read back from the prefs, from the items' ownership and from which
 * objects are active. Much of it turns on one saved counter, gunSHopNoPref, which steers both the
 * meter's choice and the bonus chest's choice among the guns not yet owned.
 */
#include "shop/gunshopmanager.h"

#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "platform/world.h"
#include "session/ingame_ui.h"
#include "shop/shop_fixture.h"
#include "shop/shop_items.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// The counter goes from 2 to 1 as gun 2 leaves the list, then back to 2 when the meter completes.
// Passing false just chooses the gun; passing true also raises the counter and marks the gun new.
TEST(GunShop, UnlockingAGunLowersTheCounterAndACompletedMeterRaisesIt) {
  TestWorld w;
  w->prefs().SetInt("gunSHopNoPref", 2);
  LoadShop(w);
  gunshopmanager& guns = GunShop(w);
  // RewardGunShopItem takes no gun number, so the item to grant has to be set first.
  guns.currentShopItem = &Item(w, GunName(2));
  guns.RewardGunShopItem(true);
  EXPECT_EQ(w->prefs().GetInt("gunSHopNoPref", 0), 1);
  EXPECT_EQ(guns.gunNoPref, 2) << "an unlocked gun is the one in use";
  EXPECT_EQ(w->prefs().GetInt("gunNoPref", 0), 2);

  guns.SetShopGunReward(false);  // position 1 among guns 1 and 3
  EXPECT_EQ(guns.currentGunrewardNo, 3);
  guns.SetShopGunReward(true);
  EXPECT_EQ(w->prefs().GetInt("gunSHopNoPref", 0), 2);
  EXPECT_EQ(w->prefs().GetInt("gunShopindiPref", -1), 3) << "the gun of the meter is marked new";
}

// A saved counter of -3 must act as position 0, which is gun 1 as long as guns 1 to 3 are left.
TEST(GunShop, MeterChoiceNeverIndexesWithACounterBelowZero) {
  TestWorld w;
  w->prefs().SetInt("gunSHopNoPref", -3);
  LoadShop(w);
  GunShop(w).SetShopGunReward(false);
  EXPECT_EQ(GunShop(w).currentGunrewardNo, 1) << "the first gun not owned";
  EXPECT_EQ(GunShop(w).shopGno, 1);
  EXPECT_TRUE(Active(w, "/Stage/GunMount/Guns/G1"));
}

// With an empty list there is nothing to index, so the raw counter 6 comes back and the grant that
// follows must leave it unchanged.
TEST(GunShop, WithEveryGunOwnedBothChoicesAreTheCounter) {
  TestWorld w;
  for (int i = 0; i < kGuns; ++i) w->prefs().SetInt(GunName(i), 1);
  w->prefs().SetInt("gunSHopNoPref", 6);
  LoadShop(w);
  EXPECT_EQ(GunShop(w).gunsLeft(), 0);
  GunShop(w).SetShopGunReward(false);
  EXPECT_EQ(GunShop(w).currentGunrewardNo, 6);
  EXPECT_EQ(GunShop(w).SetBonusGunReward(), 6);
  GunShop(w).RewardBonusGun();  // gun 6 does not exist: nothing is granted
  EXPECT_EQ(w->prefs().GetInt("gunSHopNoPref", 0), 6);
}

TEST(GunShop, BonusChestUnlocksTheGunTheLevelShowed) {
  TestWorld w;
  w->prefs().SetInt("gunSHopNoPref", 2);
  LoadShop(w);
  int shown = GunShop(w).SetBonusGunReward();
  EXPECT_EQ(shown, 2);
  // Grants the gun chosen by the SetBonusGunReward call before it, since it is given no number
  // itself.
  GunShop(w).RewardBonusGun();
  EXPECT_TRUE(Item(w, GunName(2)).owned());
  EXPECT_TRUE(IngameUI::Instance->skipAds);
  EXPECT_EQ(w->prefs().GetInt("gunShopindiPref", 0), -1);
}

TEST(GunShop, BonusGunPastTheListIsARandomGunLeft) {
  TestWorld w;
  w->prefs().SetInt("gunSHopNoPref", 5);
  LoadShop(w);
  for (int i = 0; i < 10; ++i) {
    int g = GunShop(w).SetBonusGunReward();
    // The counter lives in the prefs and in the manager, so both are put back; each of the ten
    // draws then starts past the three guns left.
    w->prefs().SetInt("gunSHopNoPref", 5);
    GunShop(w).gunSHopNoPref = 5;
    EXPECT_TRUE(g >= 1 && g <= 3) << g;
  }
}

TEST(GunShop, GunButtonShowsFromLevelThree) {
  struct Case {
    int level;
    bool shown;
  } cases[] = {{0, false}, {2, false}, {3, true}, {8, true}};
  // Each level needs its own world, because the saved level is set before the shop loads. Levels 2
  // and 3 lie on either side of the limit.
  for (const Case& c : cases) {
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
  GunShop(w).OpenShop();
  EXPECT_TRUE(Active(w, "/GunPanel"));
  EXPECT_TRUE(Active(w, "/GunPanel/Tab/Items/Gun2/Selected"));
  EXPECT_TRUE(Active(w, "/GunPanel/Tab/Items/Gun3/Badge"));
  EXPECT_TRUE(Active(w, "/Stage/GunMount/Guns/G2"));
  // Opening the shop leaves the new mark on gun 3; pressing its entry clears the mark to -1, hides
  // the badge and moves the selection away from gun 2.
  Item(w, GunName(3)).OnButtonPress();
  EXPECT_EQ(w->prefs().GetInt("gunShopindiPref", 0), -1);
  EXPECT_FALSE(Active(w, "/Badges/Gun"));
  EXPECT_EQ(GunShop(w).currentShopItem.get(), &Item(w, GunName(3)));
  EXPECT_FALSE(Active(w, "/GunPanel/Tab/Items/Gun2/Selected"));
}

// The same call is made with isRvLevel off and on, so the flag alone decides whether gun 2 is
// granted.
TEST(GunShop, DefendRewardOnlyInALevelPlayedThroughItsOffer) {
  TestWorld w;
  LoadShop(w);
  GunShop(w).shopGno = 2;
  GunShop(w).FreeGunDefendReward(0);
  EXPECT_FALSE(Item(w, GunName(2)).owned());
  GunShop(w).isRvLevel = true;
  GunShop(w).FreeGunDefendReward(0);
  EXPECT_TRUE(Item(w, GunName(2)).owned());
  // Granting an owned gun again does not count it twice.
  int counter = w->prefs().GetInt("gunSHopNoPref", 0);
  GunShop(w).FreeGunDefendReward(0);
  EXPECT_EQ(w->prefs().GetInt("gunSHopNoPref", 0), counter);
}

}  // namespace
}  // namespace game::test
