/*
 * Checks the plane shop from loading to claiming: which plane and skin are worn, the offers of
 * epic skins and reward planes, the tabs, and the panels that open by themselves. Prefs are
 * written first and read as LoadShop builds the scene, so a second LoadShop in the same world
 * plays the next level with the same save. Choices made in the shop must reach both the plane in
 * the level and the copy on the stage. The offers draw from the lists of planes and epic skins not
 * owned, which may run empty.
 */
#include "shop/plane_shop.h"

#include <set>

#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "shop/shop_fixture.h"
#include "shop/shop_entry.h"
#include "shop/shop_stage.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

TEST(PlaneShop, FreshInstallWearsPlaneZeroWithCommonSkinZero) {
  TestWorld w;
  LoadShop(w);
  PlaneShop& shop = PlaneShopOf(w);
  EXPECT_EQ(shop.selectedPlane, 0);
  EXPECT_EQ(shop.skinKind, 0);
  EXPECT_EQ(shop.commonSkin, 0);
  // -1 means that no epic skin has been chosen.
  EXPECT_EQ(shop.epicSkin, -1);
  EXPECT_EQ(shop.CurrentSkinMaterial(), w->assets().Find<sg::Material>("SkinC0"));
  // Only the free plane is owned.
  EXPECT_EQ(shop.unownedPlanes.size(), static_cast<std::size_t>(kPlanes - 1));
  EXPECT_EQ(shop.unownedEpicSkins.size(), static_cast<std::size_t>(kEpicSkins));

  // The first argument is the kind, 0 for common and 1 for epic, and the second is the number
  // within that kind.
  shop.SelectSkin(1, 2);
  EXPECT_EQ(w->prefs().GetInt("planeEpicSkinNoPref", -1), 2);
  EXPECT_EQ(w->prefs().GetInt("planeSkinSelectNoPref", 0), 1);
  // The odd default of -7 shows that the key was not written at all. With 0 as the default, a
  // rewritten common choice of 0 would go unnoticed.
  EXPECT_EQ(w->prefs().GetInt("planeCommonSkinNoPref", -7), -7) << "the common choice is not rewritten";
}

TEST(PlaneShop, EpicSkinFourReplacesTheNormalBladeUntilACommonSkinIsWorn) {
  TestWorld w;
  w->prefs().SetInt(EpicName(4), 1);
  w->prefs().SetInt("planeNoPref", 2);
  LoadShop(w);
  PlaneShop& shop = PlaneShopOf(w);
  shop.OpenShop();
  shop.ShowTab(2);
  Item(w, EpicName(4)).OnButtonPress();
  EXPECT_EQ(shop.skinKind, 1);
  EXPECT_EQ(shop.epicSkin, 4);
  EXPECT_FALSE(Active(w, "/Plane/Blade"));
  EXPECT_FALSE(Active(w, "/Stage/Blade"));
  EXPECT_TRUE(Active(w, "/Plane/Extras/S4/P2")) << "the extra part of skin 4 for plane 2";
  EXPECT_TRUE(Active(w, "/Stage/Extras/S4/P2"));
  // The renderer is fetched once and used again after the switch back, so both checks look at the
  // same plane 2 body.
  auto* body = w.Find("/Plane/Models/P2")->GetComponent<sg::MeshRenderer>();
  EXPECT_EQ(body->material().color, w->assets().Find<sg::Material>("SkinE4")->color);

  shop.ShowTab(1);
  Item(w, CommonName(0)).OnButtonPress();
  EXPECT_EQ(shop.skinKind, 0);
  EXPECT_TRUE(Active(w, "/Plane/Blade"));
  EXPECT_TRUE(Active(w, "/Stage/Blade"));
  EXPECT_FALSE(Active(w, "/Plane/Extras/S4/P2"));
  EXPECT_EQ(body->material().color, w->assets().Find<sg::Material>("SkinC0")->color);
}

// The counterpart of skin 4: skin 1 adds its part for plane 0 and leaves the normal blade showing.
TEST(PlaneShop, OtherEpicSkinsKeepTheBladeAndShowTheirPart) {
  TestWorld w;
  w->prefs().SetInt(EpicName(1), 1);
  LoadShop(w);
  PlaneShopOf(w).OpenShop();
  Item(w, EpicName(1)).OnButtonPress();
  EXPECT_TRUE(Active(w, "/Plane/Blade"));
  EXPECT_TRUE(Active(w, "/Plane/Extras/S1/P0"));
}

TEST(PlaneShop, DeclinedBaseSkinIsMarkedNewForTheNextLevel) {
  TestWorld w;
  LoadShop(w);
  PlaneShopOf(w).OfferEpicSkin(3);
  EXPECT_EQ(PlaneShopOf(w).offeredSkin, 3);
  // False declines the offer. The skin is not granted, but its number is saved as the new mark
  // that the next load turns into badges.
  PlaneShopOf(w).ClaimBaseSkin(false);
  EXPECT_EQ(w->prefs().GetInt("skinShopindiPref", -1), 3);

  // Loading again replaces the scene but keeps the prefs. PlaneShopOf(w) is looked up afresh after
  // it, since a reference from before would belong to the old shop.
  LoadShop(w);  // the next level
  EXPECT_TRUE(Active(w, "/Badges/Skin"));
  EXPECT_TRUE(Active(w, "/Badges/Main"));
  EXPECT_FALSE(Active(w, "/Badges/Jet"));

  // Looking at the skin in the shop clears its badge and the shop's.
  PlaneShopOf(w).OpenShop();
  PlaneShopOf(w).ShowTab(2);
  EXPECT_TRUE(Active(w, "/Panel/Epic/Items/Epic3/Badge"));
  Item(w, EpicName(3)).OnButtonPress();
  EXPECT_EQ(w->prefs().GetInt("skinShopindiPref", 0), -1);
  EXPECT_FALSE(Active(w, "/Badges/Skin"));
  EXPECT_FALSE(Active(w, "/Badges/Main"));
  EXPECT_FALSE(Active(w, "/Panel/Epic/Items/Epic3/Badge"));
}

TEST(PlaneShop, BaseSkinOfferFallsBackToASkinNotOwned) {
  TestWorld w;
  w->prefs().SetInt(EpicName(0), 1);
  LoadShop(w);
  // Skin 0 is owned and 99 names no skin: the offer is drawn from the skins left.
  for (int asked : {0, 99, -1}) {
    PlaneShopOf(w).OfferEpicSkin(asked);
    EXPECT_GE(PlaneShopOf(w).offeredSkin, 1) << asked;
    EXPECT_FALSE(Item(w, EpicName(PlaneShopOf(w).offeredSkin)).owned());
  }
}

TEST(PlaneShop, NoEpicSkinLeftSkipsTheOffers) {
  TestWorld w;
  for (int i = 0; i < kEpicSkins; ++i) w->prefs().SetInt(EpicName(i), 1);
  LoadShop(w);
  EXPECT_TRUE(PlaneShopOf(w).unownedEpicSkins.empty());
  PlaneShopOf(w).OfferEpicSkin(0);
  EXPECT_EQ(PlaneShopOf(w).offeredSkin, -1);
  // An empty pool gives a null pointer, which a caller has to check for.
  EXPECT_EQ(PlaneShopOf(w).DrawDailySkin(), nullptr);
  PlaneShopOf(w).GrantOfferedSkin();  // nothing to grant, nothing breaks
}

// A draw takes the skin out of the daily pool without granting it. kEpicSkins draws therefore give
// different skins, and the one after them gives null.
TEST(PlaneShop, DailySkinsAreDrawnOnce) {
  TestWorld w;
  LoadShop(w);
  std::set<int> drawn;
  for (int i = 0; i < kEpicSkins; ++i) {
    ShopEntry* skin = PlaneShopOf(w).DrawDailySkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(drawn.insert(skin->number).second) << "skin " << skin->number << " drawn twice";
  }
  EXPECT_EQ(PlaneShopOf(w).DrawDailySkin(), nullptr);
}

TEST(PlaneShop, RewardPlaneIsThePositionAmongPlanesNotOwned) {
  TestWorld w;
  w->prefs().SetInt(JetName(2), 1);
  LoadShop(w);
  // Planes left: 1, 3, 4, 5.
  struct Case {
    int position, plane;
  } cases[] = {{0, 1}, {1, 3}, {3, 5}, {-1, 1}, {-5, 1}};
  // Positions count from 0 through planes 1, 3, 4 and 5, so position 3 is plane 5. Negative
  // positions, which the saved counter can reach, give the first plane left.
  for (const Case& c : cases) EXPECT_EQ(PlaneShopOf(w).PlaneAtPosition(c.position), c.plane) << c.position;
  // Past the end: one of the planes left.
  for (int i = 0; i < 20; ++i) {
    int p = PlaneShopOf(w).PlaneAtPosition(7);
    EXPECT_TRUE(p == 1 || p == 3 || p == 4 || p == 5) << p;
  }
}

// With no plane left the argument comes back unchanged, even -2, so the result need not be the
// number of a real plane.
TEST(PlaneShop, RewardPlaneWithEveryPlaneOwnedIsTheArgument) {
  TestWorld w;
  for (int i = 0; i < kPlanes; ++i) w->prefs().SetInt(JetName(i), 1);
  LoadShop(w);
  for (int arg : {0, 3, 9, -2}) EXPECT_EQ(PlaneShopOf(w).PlaneAtPosition(arg), arg);
}

TEST(PlaneShop, TabsShowTheirContainerHeaderAndColour) {
  TestWorld w;
  LoadShop(w);
  EXPECT_FALSE(Active(w, "/Panel"));
  PlaneShopOf(w).OpenShop();
  EXPECT_TRUE(Active(w, "/Panel"));
  for (int tab = 0; tab < 3; ++tab) {
    PlaneShopOf(w).ShowTab(tab);
    const char* names[] = {"Planes", "Common", "Epic"};
    const char* heads[] = {"HeadPlanes", "HeadCommon", "HeadEpic"};
    for (int i = 0; i < 3; ++i) {
      // All three tabs are checked after each switch, so a container or header left on from the
      // previous tab is caught.
      EXPECT_EQ(Active(w, std::string("/Panel/") + names[i]), i == tab);
      EXPECT_EQ(Active(w, std::string("/Panel/") + heads[i] + "/Look/Unselected"), i != tab);
      EXPECT_EQ(w.Find(std::string("/Panel/") + heads[i])->GetComponent<sg::Animator>()->GetBool("on"), i == tab);
    }
    EXPECT_EQ(w.Find("/Panel/Background")->GetComponent<sg::Image>()->color, PlaneShopOf(w).tabColors[tab]);
  }
  EXPECT_FALSE(Active(w, "/Panel/LevelLock"));
  // The loop ended on tab 2, so the epic container must still be the one showing.
  PlaneShopOf(w).ShowTab(7);  // no such tab: nothing changes
  EXPECT_TRUE(Active(w, "/Panel/Epic"));
}

TEST(PlaneShop, OpeningShowsThePlaneInUseAndThenTheLastPressed) {
  TestWorld w;
  // High enough for plane 3, which is on offer from level number 3, so the press is not stopped by
  // its level requirement.
  w->prefs().SetInt("levelNoPref", 9);
  LoadShop(w);
  PlaneShopOf(w).OpenShop();
  EXPECT_EQ(StageOf(w).shownPlane, 0);
  EXPECT_TRUE(Active(w, "/Panel/Planes/Items/Jet0/Selected"));
  Item(w, JetName(3)).OnButtonPress();
  EXPECT_EQ(PlaneShopOf(w).lastClickedPlane, 3);
  EXPECT_TRUE(Active(w, "/Stage/Locked")) << "plane 3 is not owned";
  EXPECT_FALSE(Active(w, "/Panel/Planes/Items/Jet0/Selected"));
  PlaneShopOf(w).CloseShop();
  PlaneShopOf(w).OpenShop();
  // The shop reopens on the plane pressed last, although it is not owned.
  EXPECT_EQ(StageOf(w).shownPlane, 3);
}

TEST(PlaneShop, DailyPanelOpensOnceAtLevelTwoAndItsButtonHidesBefore) {
  TestWorld w;
  Json scene = ShopScene();
  w->prefs().SetInt("levelNoPref", 1);
  LoadShop(w);
  EXPECT_FALSE(Active(w, "/Badges/Daily"));
  EXPECT_FALSE(PlaneShop::flags(*w).dailyOpened);
  // The same world goes on to level 2, so the flag that was false after the first load is seen to
  // turn true on the second.
  w->prefs().SetInt("levelNoPref", 2);
  LoadShop(w);
  EXPECT_TRUE(Active(w, "/Badges/Daily"));
  EXPECT_TRUE(PlaneShop::flags(*w).dailyOpened);
}

TEST(PlaneShop, UnlockShopOpenedAsTheLevelBeginsStaysOpen) {
  TestWorld w;
  w->prefs().SetInt("levelNoPref", 6);
  // These flags belong to the world and not to a loaded scene, so they can be set before LoadShop
  // and the reference still holds after it. Closing the shop must clear openUnlockShop.
  LevelInterface::ClassWideFlags& flags = LevelInterface::flags(*w);
  flags.openUnlockShop = true;
  flags.unlockShopPlane = 4;
  LoadShop(w);
  EXPECT_TRUE(Active(w, "/Panel"));
  EXPECT_EQ(StageOf(w).shownPlane, 4);
  PlaneShopOf(w).CloseShop();
  EXPECT_FALSE(flags.openUnlockShop);
  EXPECT_FALSE(Active(w, "/Panel"));
}

}  // namespace
}  // namespace game::test
