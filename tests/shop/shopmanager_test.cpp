/*
 * Checks the shop as a whole: which plane and skin are worn, what is still on offer, and how tabs,
 * badges and the stage follow. Tests put saved values in place, load the scene, call the shop or
 * press entries, then compare its fields with the saved keys and object states. Several load the
 * scene twice in one world, which stands for moving on to the next level, since saved values and
 * class-wide flags outlive the scene.
 */
#include "shop/shopmanager.h"

#include <set>

#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "shop/shop_fixture.h"
#include "shop/shop_items.h"
#include "shop/shop_obj.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

TEST(ShopManager, FreshInstallWearsPlaneZeroWithCommonSkinZero) {
  TestWorld w;
  LoadShop(w);
  shopmanager& shop = Shop(w);
  EXPECT_EQ(shop.planeNoPref, 0);
  EXPECT_EQ(shop.planeSkinSelectNoPref, 0);
  EXPECT_EQ(shop.planeCommonSkinNoPref, 0);
  // -1 stands for no epic skin chosen, since 0 is a real skin number.
  EXPECT_EQ(shop.planeEpicSkinNoPref, -1);
  EXPECT_EQ(shop.SetJetSkin(), w->assets().Find<sg::Material>("SkinC0"));
  // Only the free plane is owned.
  EXPECT_EQ(shop.availableJets.size(), static_cast<std::size_t>(kPlanes - 1));
  EXPECT_EQ(shop.epicSkinsShopNew.size(), static_cast<std::size_t>(kEpicSkins));

  // The first argument is the skin category, 1 for epic, and the second the skin within it. The
  // fallbacks in the next two reads differ from the expected values, so a missing key would fail.
  shop.UnlockJetSkin(1, 2);
  EXPECT_EQ(w->prefs().GetInt("planeEpicSkinNoPref", -1), 2);
  EXPECT_EQ(w->prefs().GetInt("planeSkinSelectNoPref", 0), 1);
  EXPECT_EQ(w->prefs().GetInt("planeCommonSkinNoPref", -7), -7) << "the common choice is not rewritten";
}

TEST(ShopManager, EpicSkinFourReplacesTheNormalBladeUntilACommonSkinIsWorn) {
  TestWorld w;
  w->prefs().SetInt(EpicName(4), 1);
  // Plane 2 is worn instead of the default, so the extra part must be picked by both skin and
  // plane, as in S4/P2.
  w->prefs().SetInt("planeNoPref", 2);
  LoadShop(w);
  shopmanager& shop = Shop(w);
  shop.OpenShop();
  shop.ShopClick(2);
  Item(w, EpicName(4)).OnButtonPress();
  EXPECT_EQ(shop.planeSkinSelectNoPref, 1);
  EXPECT_EQ(shop.planeEpicSkinNoPref, 4);
  // The player plane and the stage are separate copies of the same parts, so both are checked
  // after each change.
  EXPECT_FALSE(Active(w, "/Plane/Blade"));
  EXPECT_FALSE(Active(w, "/Stage/Blade"));
  EXPECT_TRUE(Active(w, "/Plane/Extras/S4/P2")) << "the extra part of skin 4 for plane 2";
  EXPECT_TRUE(Active(w, "/Stage/Extras/S4/P2"));
  auto* body = w.Find("/Plane/Models/P2")->GetComponent<sg::MeshRenderer>();
  EXPECT_EQ(body->material().color, w->assets().Find<sg::Material>("SkinE4")->color);

  // Going back to a common skin has to undo three things: the hidden blade, the shown extra part
  // and the material.
  shop.ShopClick(1);
  Item(w, CommonName(0)).OnButtonPress();
  EXPECT_EQ(shop.planeSkinSelectNoPref, 0);
  EXPECT_TRUE(Active(w, "/Plane/Blade"));
  EXPECT_TRUE(Active(w, "/Stage/Blade"));
  EXPECT_FALSE(Active(w, "/Plane/Extras/S4/P2"));
  EXPECT_EQ(body->material().color, w->assets().Find<sg::Material>("SkinC0")->color);
}

// The counterpart to skin 4: skin 1 on plane 0 shows its part S1/P0 and leaves the blade visible.
TEST(ShopManager, OtherEpicSkinsKeepTheBladeAndShowTheirPart) {
  TestWorld w;
  w->prefs().SetInt(EpicName(1), 1);
  LoadShop(w);
  Shop(w).OpenShop();
  Item(w, EpicName(1)).OnButtonPress();
  EXPECT_TRUE(Active(w, "/Plane/Blade"));
  EXPECT_TRUE(Active(w, "/Plane/Extras/S1/P0"));
}

TEST(ShopManager, DeclinedBaseSkinIsMarkedNewForTheNextLevel) {
  TestWorld w;
  LoadShop(w);
  Shop(w).AssignBaseRewardSkin(3);
  EXPECT_EQ(Shop(w).baseRewardNo, 3);
  // Passing false declines the offer, which saves the offered number, 3, as the skin to be marked.
  Shop(w).RvBaseSkinReward(false);
  EXPECT_EQ(w->prefs().GetInt("skinShopindiPref", -1), 3);

  LoadShop(w);  // the next level
  // The skin badge and the main badge light up together, while the plane badge stays off because
  // no plane was marked.
  EXPECT_TRUE(Active(w, "/Badges/Skin"));
  EXPECT_TRUE(Active(w, "/Badges/Main"));
  EXPECT_FALSE(Active(w, "/Badges/Jet"));

  // Looking at the skin in the shop clears its badge and the shop's.
  Shop(w).OpenShop();
  Shop(w).ShopClick(2);
  EXPECT_TRUE(Active(w, "/Panel/Epic/Items/Epic3/Badge"));
  Item(w, EpicName(3)).OnButtonPress();
  // -1 means nothing is marked. The fallback of 0 makes sure the value was really written.
  EXPECT_EQ(w->prefs().GetInt("skinShopindiPref", 0), -1);
  EXPECT_FALSE(Active(w, "/Badges/Skin"));
  EXPECT_FALSE(Active(w, "/Badges/Main"));
  EXPECT_FALSE(Active(w, "/Panel/Epic/Items/Epic3/Badge"));
}

TEST(ShopManager, BaseSkinOfferFallsBackToASkinNotOwned) {
  TestWorld w;
  w->prefs().SetInt(EpicName(0), 1);
  LoadShop(w);
  // Skin 0 is owned and 99 names no skin: the offer is drawn from the skins left.
  for (int asked : {0, 99, -1}) {
    Shop(w).AssignBaseRewardSkin(asked);
    // At least 1 rules out both the owned skin 0 and -1, the value left when there is nothing to
    // offer.
    EXPECT_GE(Shop(w).baseRewardNo, 1) << asked;
    EXPECT_FALSE(Item(w, EpicName(Shop(w).baseRewardNo)).owned());
  }
}

// With the list empty, the base offer reports -1 and the daily draw gives null, so callers have to
// expect both.
TEST(ShopManager, NoEpicSkinLeftSkipsTheOffers) {
  TestWorld w;
  for (int i = 0; i < kEpicSkins; ++i) w->prefs().SetInt(EpicName(i), 1);
  LoadShop(w);
  EXPECT_TRUE(Shop(w).epicSkinsShopNew.empty());
  Shop(w).AssignBaseRewardSkin(0);
  EXPECT_EQ(Shop(w).baseRewardNo, -1);
  EXPECT_EQ(Shop(w).AssignDailySkin(), nullptr);
  Shop(w).GrantEpicSkinBoss();  // nothing to grant, nothing breaks
}

TEST(ShopManager, DailySkinsAreDrawnOnce) {
  TestWorld w;
  LoadShop(w);
  std::set<int> drawn;
  for (int i = 0; i < kEpicSkins; ++i) {
    shopItems* skin = Shop(w).AssignDailySkin();
    ASSERT_NE(skin, nullptr);
    // insert reports false in second when the number is already in the set, which catches a
    // repeated draw.
    EXPECT_TRUE(drawn.insert(skin->sI).second) << "skin " << skin->sI << " drawn twice";
  }
  // The six draws have used up the skins, so a seventh gives null although none of them was
  // bought.
  EXPECT_EQ(Shop(w).AssignDailySkin(), nullptr);
}

TEST(ShopManager, RewardPlaneIsThePositionAmongPlanesNotOwned) {
  TestWorld w;
  w->prefs().SetInt(JetName(2), 1);
  LoadShop(w);
  // Planes left: 1, 3, 4, 5.
  struct Case {
    // The position counts through the planes left, not through all planes: position 1 is plane 3
    // and position 3 is plane 5. Negative positions fall back to the first one left, plane 1.
    int position, plane;
  } cases[] = {{0, 1}, {1, 3}, {3, 5}, {-1, 1}, {-5, 1}};
  for (const Case& c : cases) EXPECT_EQ(Shop(w).AssignRewardPlane(c.position), c.plane) << c.position;
  // Past the end: one of the planes left.
  for (int i = 0; i < 20; ++i) {
    // Only four planes are left, so 7 is out of range. The pick may vary from call to call, which
    // is why it is repeated and checked against the whole set.
    int p = Shop(w).AssignRewardPlane(7);
    EXPECT_TRUE(p == 1 || p == 3 || p == 4 || p == 5) << p;
  }
}

// With no plane left there is nothing to index, so the argument comes back unchanged, even when it
// is 9 or -2 and names no plane.
TEST(ShopManager, RewardPlaneWithEveryPlaneOwnedIsTheArgument) {
  TestWorld w;
  for (int i = 0; i < kPlanes; ++i) w->prefs().SetInt(JetName(i), 1);
  LoadShop(w);
  for (int arg : {0, 3, 9, -2}) EXPECT_EQ(Shop(w).AssignRewardPlane(arg), arg);
}

TEST(ShopManager, TabsShowTheirContainerHeaderAndColour) {
  TestWorld w;
  LoadShop(w);
  // The scene builds the panel active, so this shows that loading closes it.
  EXPECT_FALSE(Active(w, "/Panel"));
  Shop(w).OpenShop();
  EXPECT_TRUE(Active(w, "/Panel"));
  // The loop visits the tabs in order and checks all three each time, so a tab left open by the
  // previous click would fail. It ends on tab 2, which the click on 7 below must leave open.
  for (int tab = 0; tab < 3; ++tab) {
    Shop(w).ShopClick(tab);
    const char* names[] = {"Planes", "Common", "Epic"};
    const char* heads[] = {"HeadPlanes", "HeadCommon", "HeadEpic"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Active(w, std::string("/Panel/") + names[i]), i == tab);
      EXPECT_EQ(Active(w, std::string("/Panel/") + heads[i] + "/Look/Unselected"), i != tab);
      EXPECT_EQ(w.Find(std::string("/Panel/") + heads[i])->GetComponent<sg::Animator>()->GetBool("on"), i == tab);
    }
    EXPECT_EQ(w.Find("/Panel/Background")->GetComponent<sg::Image>()->color, Shop(w).containerColor[tab]);
  }
  EXPECT_FALSE(Active(w, "/Panel/LevelLock"));
  Shop(w).ShopClick(7);  // no such tab: nothing changes
  EXPECT_TRUE(Active(w, "/Panel/Epic"));
}

TEST(ShopManager, OpeningShowsThePlaneInUseAndThenTheLastPressed) {
  TestWorld w;
  // Level 9 meets plane 3's requirement, so the press below can select it.
  w->prefs().SetInt("levelNoPref", 9);
  LoadShop(w);
  Shop(w).OpenShop();
  EXPECT_EQ(Stage(w).jetno, 0);
  EXPECT_TRUE(Active(w, "/Panel/Planes/Items/Jet0/Selected"));
  Item(w, JetName(3)).OnButtonPress();
  EXPECT_EQ(Shop(w).shopClickedNo, 3);
  EXPECT_TRUE(Active(w, "/Stage/Locked")) << "plane 3 is not owned";
  EXPECT_FALSE(Active(w, "/Panel/Planes/Items/Jet0/Selected"));
  Shop(w).CloseShop();
  Shop(w).OpenShop();
  // Reopening returns to plane 3 because it was pressed last, although it is not owned and plane 0
  // is still the one flown.
  EXPECT_EQ(Stage(w).jetno, 3);
}

TEST(ShopManager, DailyPanelOpensOnceAtLevelTwoAndItsButtonHidesBefore) {
  TestWorld w;
  Json scene = ShopScene();
  w->prefs().SetInt("levelNoPref", 1);
  LoadShop(w);
  EXPECT_FALSE(Active(w, "/Badges/Daily"));
  EXPECT_FALSE(shopmanager::flags(*w).isDailyOpen);
  // The same world is loaded again at level 2, so the daily flag is seen going from false to true.
  w->prefs().SetInt("levelNoPref", 2);
  LoadShop(w);
  EXPECT_TRUE(Active(w, "/Badges/Daily"));
  EXPECT_TRUE(shopmanager::flags(*w).isDailyOpen);
}

TEST(ShopManager, UnlockShopOpenedAsTheLevelBeginsStaysOpen) {
  TestWorld w;
  w->prefs().SetInt("levelNoPref", 6);
  // Both flags are set before loading because the shop reads them as the level begins. The
  // reference stays usable afterwards, as the flags belong to the world and not to a component in
  // the scene.
  IngameUI::ClassWideFlags& flags = IngameUI::flags(*w);
  flags.openShop = true;
  flags.openUnlockNo = 4;
  LoadShop(w);
  EXPECT_TRUE(Active(w, "/Panel"));
  // The stage shows plane 4 from openUnlockNo, not plane 0, which is the one in use.
  EXPECT_EQ(Stage(w).jetno, 4);
  // Closing clears the request flag as well as hiding the panel.
  Shop(w).CloseShop();
  EXPECT_FALSE(flags.openShop);
  EXPECT_FALSE(Active(w, "/Panel"));
}

}  // namespace
}  // namespace game::test
