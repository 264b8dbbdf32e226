/*
 * Presses shop entries, buys with coins or through an ad, and checks what was saved, which widgets
 * show and what is worn. Each test works in its own world, with saved values and any local ads put
 * in before LoadShop, because the shop takes its starting state from them. A press makes an entry
 * current, and the buy calls take no argument, so they act on that entry.
 */
#include "shop/shop_items.h"

#include <gtest/gtest.h>

#include "platform/ads_service.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/ingame_ui.h"
#include "shop/gunshopmanager.h"
#include "shop/shop_fixture.h"
#include "shop/shop_obj.h"
#include "shop/shopmanager.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

TEST(ShopItems, OwnershipIsReadUnderTheEntryName) {
  TestWorld w;
  w->prefs().SetInt(JetName(4), 1);
  w->prefs().SetInt(EpicName(2), 1);
  w->prefs().SetInt(GunName(3), 1);
  LoadShop(w);
  EXPECT_TRUE(Item(w, JetName(4)).owned());
  EXPECT_TRUE(Item(w, JetName(0)).owned()) << "owned from the start";
  EXPECT_FALSE(Item(w, JetName(1)).owned());
  for (auto& jet : Shop(w).availableJets) EXPECT_NE(jet->sI, 4);
  // Six planes less Jet0, owned from the start, and Jet4, saved as owned, leave four. The guns
  // below lose Gun0 and Gun3 in the same way, leaving two.
  EXPECT_EQ(Shop(w).availableJets.size(), static_cast<std::size_t>(kPlanes - 2));
  for (auto& skin : Shop(w).epicSkinsShopNew) EXPECT_NE(skin->sI, 2);
  EXPECT_EQ(GunShop(w).gunsLeft(), kGuns - 2);
  EXPECT_TRUE(Active(w, "/Panel/Planes/Items/Jet4/Owned"));
}

TEST(ShopItems, LevelRequirementHidesTheBuyButtons) {
  TestWorld w;
  w->prefs().SetInt("levelNoPref", 3);
  LoadShop(w);
  shopItems& jet = Item(w, JetName(5));  // from level number 5
  // Level number 3 is below Jet5's 5, so the press shows the level text and does not make the
  // entry current. The text counts from one: number 5 reads as Level 6.
  jet.OnButtonPress();
  EXPECT_FALSE(Active(w, "/Panel/Planes/Items/Jet5/Buttons"));
  EXPECT_TRUE(Active(w, "/Panel/Planes/Items/Jet5/Level"));
  EXPECT_EQ(w.Find("/Panel/Planes/Items/Jet5/Level/Text")->GetComponent<sg::Text>()->text, "Reach Level 6");
  EXPECT_NE(Shop(w).currentShopItem.get(), &jet);

  // The bound is inclusive: 3 meets a requirement of 3.
  Item(w, JetName(3)).OnButtonPress();  // from level number 3: on offer
  EXPECT_TRUE(Active(w, "/Panel/Planes/Items/Jet3/Buttons"));
  EXPECT_EQ(Shop(w).currentShopItem.get(), &Item(w, JetName(3)));
}

TEST(ShopItems, PlacementNames) {
  TestWorld w;
  LoadShop(w);
  // A placement name joins a prefix for the kind of entry with its suffix, as Jet_Unlock and
  // _Plane2. Common2 differs: its name ends in Free and its suffix _C2 is not used.
  struct Case {
    std::string entry, placement;
  } cases[] = {{JetName(2), "Jet_Unlock_Plane2"},
               {GunName(1), "GunShop_Unlock_G1"},
               {EpicName(3), "Skin_Epic_Unlock_E3"},
               {CommonName(2), "Skin_Common_Unlock_Free"}};
  for (const Case& c : cases) EXPECT_EQ(Item(w, c.entry).GetEventName(), c.placement);
}

TEST(ShopItems, CoinPurchaseNeedsTheCoinsAndSavesOwnership) {
  TestWorld w;
  w->prefs().SetInt("cashPref", 250);
  LoadShop(w);
  Shop(w).OpenShop();
  Shop(w).ShopClick(1);
  shopItems& cheap = Item(w, CommonName(1));  // 200 coins
  shopItems& dear = Item(w, CommonName(2));   // 300 coins
  dear.OnButtonPress();
  EXPECT_FALSE(dear.MoneyBuyButton->interactable);
  EXPECT_EQ(w.Find("/Panel/Common/Items/Common2/Buttons/Coins/Price")->GetComponent<sg::Text>()->text, "300");
  // The call goes straight to the shop, past the disabled button, so the shop has to refuse by
  // itself. A price of 300 against 250 coins leaves both the coins and the ownership unchanged.
  Shop(w).BuyShopItem();
  EXPECT_FALSE(dear.owned());
  EXPECT_EQ(IngameUI::Instance->cashPref, 250);

  cheap.OnButtonPress();
  EXPECT_TRUE(cheap.MoneyBuyButton->interactable);
  Shop(w).BuyShopItem();
  EXPECT_TRUE(cheap.owned());
  EXPECT_EQ(IngameUI::Instance->cashPref, 50);
  EXPECT_EQ(w->prefs().GetInt(CommonName(1), 0), 1);
  EXPECT_EQ(Shop(w).planeCommonSkinNoPref, 1) << "a bought skin is worn";
  EXPECT_FALSE(Active(w, "/Panel/Common/Items/Common1/Buttons"));
}

TEST(ShopItems, UnlockingAPlaneLowersTheMeterPositionEvenBelowZero) {
  TestWorld w;
  LoadShop(w);
  Shop(w).currentShopItem = &Item(w, JetName(1));
  Shop(w).RewardShopItem(true);
  // Nothing was saved, so the position counts as 0 and the unlock takes it to -1. Jet0 and Jet1
  // are then both owned, which makes 2 the first plane left.
  EXPECT_EQ(w->prefs().GetInt("planeUnlockNoPref", 0), -1);
  EXPECT_EQ(Shop(w).planeNoPref, 1) << "an unlocked plane is flown";
  EXPECT_EQ(w->prefs().GetInt(JetName(1), 0), 1);
  for (auto& jet : Shop(w).availableJets) EXPECT_NE(jet->sI, 1);
  // The meter then offers the first plane left, never indexing with -1.
  EXPECT_EQ(Shop(w).AssignRewardPlane(w->prefs().GetInt("planeUnlockNoPref", 0)), 2);
}

TEST(ShopItems, PressingAnOwnedSkinOfTheOtherCategorySwitchesCategory) {
  TestWorld w;
  w->prefs().SetInt(EpicName(5), 1);
  LoadShop(w);
  // The showcase body is read again after each press, and its colour tells the skins apart: (0.9,
  // 0.5, 0.2) for SkinE5 and (0, 0.5, 0.5) for SkinC0.
  auto* stageBody = w.Find("/Stage/Planes/P0")->GetComponent<sg::MeshRenderer>();
  Shop(w).OpenShop();
  Item(w, EpicName(5)).OnButtonPress();
  EXPECT_EQ(w->prefs().GetInt("planeSkinSelectNoPref", 0), 1);
  EXPECT_EQ(stageBody->material().color, w->assets().Find<sg::Material>("SkinE5")->color);
  Item(w, CommonName(0)).OnButtonPress();
  // The default here is 1, the opposite of the expected 0, so a missing key fails the check.
  EXPECT_EQ(w->prefs().GetInt("planeSkinSelectNoPref", 1), 0);
  EXPECT_EQ(stageBody->material().color, w->assets().Find<sg::Material>("SkinC0")->color);
}

TEST(ShopItems, TabRefreshHidesButtonsOfTheOtherSkinCategory) {
  TestWorld w;
  w->prefs().SetInt("levelNoPref", 10);
  LoadShop(w);
  Shop(w).OpenShop();
  Item(w, EpicName(0)).OnButtonPress();  // not owned: its buttons show
  EXPECT_TRUE(Active(w, "/Panel/Epic/Items/Epic0/Buttons"));
  // Opening the epic tab refreshes its entries, which has to clear the buttons left by the press
  // because the category in use is still common.
  Shop(w).ShopClick(2);  // common skins are in use
  EXPECT_FALSE(Active(w, "/Panel/Epic/Items/Epic0/Buttons"));
  EXPECT_FALSE(Active(w, "/Panel/Epic/Items/Epic0/Selected"));
}

TEST(ShopItems, RewardedUnlockGoesThroughTheAd) {
  TestWorld w;
  auto ads = sg::InstallLocalAds(*w, {.mode = sg::AdsMode::Ready, .adSeconds = 0.5});
  ASSERT_TRUE(ads.ok());
  w->prefs().SetInt("levelNoPref", 10);
  LoadShop(w);
  Shop(w).OpenShop();
  Shop(w).ShopClick(2);
  Item(w, EpicName(2)).OnButtonPress();
  Shop(w).BuyRvShopItem();
  // The ad lasts 0.5 seconds and the unlock waits for its end, so the world runs for a full
  // second.
  w.Seconds(1);
  EXPECT_TRUE(Item(w, EpicName(2)).owned());
  EXPECT_EQ(Shop(w).planeEpicSkinNoPref, 2);
  auto requests = (*ads)->adRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].name, "Skin_Epic_Unlock_E2");
}

TEST(ShopItems, DeclinedAdUnlocksNothing) {
  TestWorld w;
  auto ads = sg::InstallLocalAds(*w, {.mode = sg::AdsMode::Decline, .adSeconds = 0.5});
  ASSERT_TRUE(ads.ok());
  w->prefs().SetInt("levelNoPref", 10);
  LoadShop(w);
  Shop(w).OpenShop();
  Item(w, JetName(4)).OnButtonPress();
  Shop(w).BuyRvShopItem();
  w.Seconds(1);
  EXPECT_FALSE(Item(w, JetName(4)).owned());
  // Unlocking a plane lowers this position to -1, so 0 shows that the reward did not run.
  EXPECT_EQ(w->prefs().GetInt("planeUnlockNoPref", 0), 0);
}

// The buy buttons on screen belong to the entry pressed last: pressing a locked or owned entry
// after one on offer leaves no button of the earlier entry live, and the shop's buy actions
// then buy nothing.
TEST(ShopItems, PressingAnEntryHidesEveryOtherEntrysButtons) {
  // Level number 3 and 250 coins suit all three cases: Jet2 and Jet3 are on offer and Jet5 is
  // locked, while Common1 at 200 is affordable and Common0 is owned.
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
    w->prefs().SetInt("levelNoPref", 3);
    w->prefs().SetInt("cashPref", 250);
    LoadShop(w);
    Shop(w).OpenShop();
    Shop(w).ShopClick(c.tab);
    const std::string tab = c.tab == 0 ? "/Panel/Planes/Items/" : "/Panel/Common/Items/";
    Item(w, c.offered).OnButtonPress();
    ASSERT_TRUE(Active(w, tab + c.offered + "/Buttons"));
    Item(w, c.pressed).OnButtonPress();
    for (shopItems* item : w->FindObjectsOfType<shopItems>(true))
      if (item->ButtonObj) {
        EXPECT_FALSE(item->ButtonObj->activeSelf()) << item->gameObject().name() << " shows its buttons";
      }
    EXPECT_EQ(Shop(w).currentShopItem.get(), nullptr);
    // Both ways of buying are tried with no current entry. The second that follows outlasts a 0.5
    // second ad, so a late unlock would show in the checks below.
    Shop(w).BuyShopItem();
    Shop(w).BuyRvShopItem();
    w.Seconds(1);
    EXPECT_FALSE(Item(w, c.offered).owned());
    EXPECT_EQ(IngameUI::Instance->cashPref, 250);
    EXPECT_TRUE((*ads)->adRequests().empty());
  }
}

}  // namespace
}  // namespace game::test
