/*
 * Checks single shop entries: how they read ownership, what a press does, and how a coin or ad
 * purchase ends. A press on an entry that is on offer makes it the shop's currentEntry, and
 * BuyEntry or BuyEntryWithAd then act on that one. A grant saves ownership under the entry's name
 * and also updates what is worn and the lists of what is left. Prefs for level, cash and ownership
 * must be set before LoadShop, which reads them.
 */
#include "shop/shop_entry.h"

#include <gtest/gtest.h>

#include "platform/ads_service.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "shop/gun_shop.h"
#include "shop/shop_fixture.h"
#include "shop/shop_stage.h"
#include "shop/plane_shop.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

TEST(ShopEntry, OwnershipIsReadUnderTheEntryName) {
  TestWorld w;
  w->prefs().SetInt(JetName(4), 1);
  w->prefs().SetInt(EpicName(2), 1);
  w->prefs().SetInt(GunName(3), 1);
  LoadShop(w);
  EXPECT_TRUE(Item(w, JetName(4)).owned());
  EXPECT_TRUE(Item(w, JetName(0)).owned()) << "owned from the start";
  EXPECT_FALSE(Item(w, JetName(1)).owned());
  for (auto& jet : PlaneShopOf(w).unownedPlanes) EXPECT_NE(jet->number, 4);
  // Two planes are gone from the list: plane 0, owned from the start, and plane 4 from the prefs.
  // The guns below count the same way.
  EXPECT_EQ(PlaneShopOf(w).unownedPlanes.size(), static_cast<std::size_t>(kPlanes - 2));
  for (auto& skin : PlaneShopOf(w).unownedEpicSkins) EXPECT_NE(skin->number, 2);
  EXPECT_EQ(GunShopOf(w).gunsLeft(), kGuns - 2);
  EXPECT_TRUE(Active(w, "/Panel/Planes/Items/Jet4/Owned"));
}

TEST(ShopEntry, LevelRequirementHidesTheBuyButtons) {
  TestWorld w;
  w->prefs().SetInt("levelNoPref", 3);
  LoadShop(w);
  ShopEntry& jet = Item(w, JetName(5));  // from level number 5
  jet.OnButtonPress();
  EXPECT_FALSE(Active(w, "/Panel/Planes/Items/Jet5/Buttons"));
  EXPECT_TRUE(Active(w, "/Panel/Planes/Items/Jet5/Level"));
  // Level numbers count from 0 while the text counts from 1, so the entry for level number 5 asks
  // for level 6.
  EXPECT_EQ(w.Find("/Panel/Planes/Items/Jet5/Level/Text")->GetComponent<sg::Text>()->text, "Reach Level 6");
  // A locked entry must not become the current one, or the buy actions could reach it past its
  // level requirement.
  EXPECT_NE(PlaneShopOf(w).currentEntry.get(), &jet);

  Item(w, JetName(3)).OnButtonPress();  // from level number 3: on offer
  EXPECT_TRUE(Active(w, "/Panel/Planes/Items/Jet3/Buttons"));
  EXPECT_EQ(PlaneShopOf(w).currentEntry.get(), &Item(w, JetName(3)));
}

// The name joins a prefix for the category with the item's own part. Common skin 2 ends in "Free"
// instead of its number.
TEST(ShopEntry, PlacementNames) {
  TestWorld w;
  LoadShop(w);
  struct Case {
    std::string entry, placement;
  } cases[] = {{JetName(2), "Jet_Unlock_Plane2"},
               {GunName(1), "GunShop_Unlock_G1"},
               {EpicName(3), "Skin_Epic_Unlock_E3"},
               {CommonName(2), "Skin_Common_Unlock_Free"}};
  for (const Case& c : cases) EXPECT_EQ(Item(w, c.entry).Placement(), c.placement);
}

TEST(ShopEntry, CoinPurchaseNeedsTheCoinsAndSavesOwnership) {
  TestWorld w;
  w->prefs().SetInt("cashPref", 250);
  LoadShop(w);
  PlaneShopOf(w).OpenShop();
  PlaneShopOf(w).ShowTab(1);
  ShopEntry& cheap = Item(w, CommonName(1));  // 200 coins
  ShopEntry& dear = Item(w, CommonName(2));   // 300 coins
  dear.OnButtonPress();
  EXPECT_FALSE(dear.coinButton->interactable);
  EXPECT_EQ(w.Find("/Panel/Common/Items/Common2/Buttons/Coins/Price")->GetComponent<sg::Text>()->text, "300");
  // BuyEntry is called straight on the shop, past the disabled button, so the purchase itself must
  // refuse 300 coins from a purse of 250.
  PlaneShopOf(w).BuyEntry();
  EXPECT_FALSE(dear.owned());
  EXPECT_EQ(LevelInterface::Instance->cash, 250);

  cheap.OnButtonPress();
  EXPECT_TRUE(cheap.coinButton->interactable);
  // 250 - 200 leaves 50. The purchase saves ownership and puts the skin on at once.
  PlaneShopOf(w).BuyEntry();
  EXPECT_TRUE(cheap.owned());
  EXPECT_EQ(LevelInterface::Instance->cash, 50);
  EXPECT_EQ(w->prefs().GetInt(CommonName(1), 0), 1);
  EXPECT_EQ(PlaneShopOf(w).commonSkin, 1) << "a bought skin is worn";
  EXPECT_FALSE(Active(w, "/Panel/Common/Items/Common1/Buttons"));
}

TEST(ShopEntry, UnlockingAPlaneLowersTheMeterPositionEvenBelowZero) {
  TestWorld w;
  LoadShop(w);
  // Setting the current entry by hand skips press, coins and ad, so only the grant is tested.
  PlaneShopOf(w).currentEntry = &Item(w, JetName(1));
  PlaneShopOf(w).GrantEntry(true);
  EXPECT_EQ(w->prefs().GetInt("planeUnlockNoPref", 0), -1);
  EXPECT_EQ(PlaneShopOf(w).selectedPlane, 1) << "an unlocked plane is flown";
  EXPECT_EQ(w->prefs().GetInt(JetName(1), 0), 1);
  for (auto& jet : PlaneShopOf(w).unownedPlanes) EXPECT_NE(jet->number, 1);
  // The meter then offers the first plane left, never indexing with -1.
  EXPECT_EQ(PlaneShopOf(w).PlaneAtPosition(w->prefs().GetInt("planeUnlockNoPref", 0)), 2);
}

TEST(ShopEntry, PressingAnOwnedSkinOfTheOtherCategorySwitchesCategory) {
  TestWorld w;
  w->prefs().SetInt(EpicName(5), 1);
  LoadShop(w);
  // Plane 0 on the stage is the one in use, so its body shows whether a press really changed the
  // skin and not just the saved category.
  auto* stageBody = w.Find("/Stage/Planes/P0")->GetComponent<sg::MeshRenderer>();
  PlaneShopOf(w).OpenShop();
  Item(w, EpicName(5)).OnButtonPress();
  EXPECT_EQ(w->prefs().GetInt("planeSkinSelectNoPref", 0), 1);
  EXPECT_EQ(stageBody->material().color, w->assets().Find<sg::Material>("SkinE5")->color);
  Item(w, CommonName(0)).OnButtonPress();
  EXPECT_EQ(w->prefs().GetInt("planeSkinSelectNoPref", 1), 0);
  EXPECT_EQ(stageBody->material().color, w->assets().Find<sg::Material>("SkinC0")->color);
}

TEST(ShopEntry, TabRefreshHidesButtonsOfTheOtherSkinCategory) {
  TestWorld w;
  w->prefs().SetInt("levelNoPref", 10);
  LoadShop(w);
  PlaneShopOf(w).OpenShop();
  // The press makes the buttons visible first, so the check after the refresh proves they were
  // hidden and not merely absent.
  Item(w, EpicName(0)).OnButtonPress();  // not owned: its buttons show
  EXPECT_TRUE(Active(w, "/Panel/Epic/Items/Epic0/Buttons"));
  PlaneShopOf(w).ShowTab(2);  // common skins are in use
  EXPECT_FALSE(Active(w, "/Panel/Epic/Items/Epic0/Buttons"));
  EXPECT_FALSE(Active(w, "/Panel/Epic/Items/Epic0/Selected"));
}

TEST(ShopEntry, RewardedUnlockGoesThroughTheAd) {
  TestWorld w;
  auto ads = sg::InstallLocalAds(*w, {.mode = sg::AdsMode::Ready, .adSeconds = 0.5});
  ASSERT_TRUE(ads.ok());
  w->prefs().SetInt("levelNoPref", 10);
  LoadShop(w);
  PlaneShopOf(w).OpenShop();
  PlaneShopOf(w).ShowTab(2);
  Item(w, EpicName(2)).OnButtonPress();
  PlaneShopOf(w).BuyEntryWithAd();
  // The ad takes 0.5 s, and the entry is granted only once it has ended, so the world has to run
  // before ownership is checked.
  w.Seconds(1);
  EXPECT_TRUE(Item(w, EpicName(2)).owned());
  EXPECT_EQ(PlaneShopOf(w).epicSkin, 2);
  auto requests = (*ads)->adRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].name, "Skin_Epic_Unlock_E2");
}

// A declined ad must leave the meter counter alone too, since a granted plane would have lowered
// it to -1.
TEST(ShopEntry, DeclinedAdUnlocksNothing) {
  TestWorld w;
  auto ads = sg::InstallLocalAds(*w, {.mode = sg::AdsMode::Decline, .adSeconds = 0.5});
  ASSERT_TRUE(ads.ok());
  w->prefs().SetInt("levelNoPref", 10);
  LoadShop(w);
  PlaneShopOf(w).OpenShop();
  Item(w, JetName(4)).OnButtonPress();
  PlaneShopOf(w).BuyEntryWithAd();
  w.Seconds(1);
  EXPECT_FALSE(Item(w, JetName(4)).owned());
  EXPECT_EQ(w->prefs().GetInt("planeUnlockNoPref", 0), 0);
}

// The buy buttons on screen belong to the entry pressed last: pressing a locked or owned entry
// after one on offer leaves no button of the earlier entry live, and the shop's buy actions
// then buy nothing.
TEST(ShopEntry, PressingAnEntryHidesEveryOtherEntrysButtons) {
  // Each case first presses an entry on offer and then one that cannot be bought, either locked by
  // level or already owned.
  struct Case {
    const char* what;
    int tab;
    std::string offered, pressed;
  } cases[] = {
      {"a plane locked by level after one on offer", 0, JetName(2), JetName(5)},
      {"an owned plane after one on offer", 0, JetName(3), JetName(0)},
      {"an owned skin after an affordable one", 1, CommonName(1), CommonName(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    auto ads = sg::InstallLocalAds(*w, {.mode = sg::AdsMode::Ready, .adSeconds = 0.5});
    ASSERT_TRUE(ads.ok());
    // Level 3 puts planes 2 and 3 on offer and keeps plane 5 locked. The 250 coins cover common
    // skin 1 at 200, so a live button would really buy something.
    w->prefs().SetInt("levelNoPref", 3);
    w->prefs().SetInt("cashPref", 250);
    LoadShop(w);
    PlaneShopOf(w).OpenShop();
    PlaneShopOf(w).ShowTab(c.tab);
    const std::string tab = c.tab == 0 ? "/Panel/Planes/Items/" : "/Panel/Common/Items/";
    Item(w, c.offered).OnButtonPress();
    ASSERT_TRUE(Active(w, tab + c.offered + "/Buttons"));
    Item(w, c.pressed).OnButtonPress();
    // Passing true includes inactive objects, so entries on closed tabs are searched as well.
    for (ShopEntry* item : w->FindObjectsOfType<ShopEntry>(true))
      if (item->buyButtons) {
        // activeSelf looks at the buttons' own flag. On a closed tab activeInHierarchy would be
        // false anyway and hide buttons left on.
        EXPECT_FALSE(item->buyButtons->activeSelf()) << item->gameObject().name() << " shows its buttons";
      }
    // With the current entry empty, both buy calls below must do nothing: no coins are spent and
    // no ad is even requested.
    EXPECT_EQ(PlaneShopOf(w).currentEntry.get(), nullptr);
    PlaneShopOf(w).BuyEntry();
    PlaneShopOf(w).BuyEntryWithAd();
    w.Seconds(1);
    EXPECT_FALSE(Item(w, c.offered).owned());
    EXPECT_EQ(LevelInterface::Instance->cash, 250);
    EXPECT_TRUE((*ads)->adRequests().empty());
  }
}

}  // namespace
}  // namespace game::test
