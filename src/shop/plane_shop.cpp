/*
 * Keeps the player's plane and skin choice in fields mirrored to the saved preferences, and
 * dresses plane models from that choice. A selection sets its field, saves it and then tells the
 * player plane to update, because the dressing code reads the fields. In the panel, a pressed
 * ShopEntry puts itself in currentEntry, and the buy calls act on that entry. Rewards also end in
 * an entry's Unlock, after the ad request has reported success where one is needed. Awake has to
 * load the saved values before Start shows the badges or the panel opens.
 */
#include "shop/plane_shop.h"

#include "economy/economy_manager.h"
#include "economy/coin_flight.h"
#include "economy/reward_celebration.h"
#include "economy/shop_payouts.h"
#include "plane/player_plane.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/class_wide.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"
#include "shop/shop_entry.h"
#include "shop/shop_stage.h"
#include "shop/shop_support.h"

namespace game {

using shop::Show;

// The names given here are what scenes and by-name calls use, so renaming one breaks its links.
// The two selected marks and unownedEpicSkins are left out because the entries fill them in while
// the level runs.
void PlaneShop::Reflect(sg::TypeBuilder<PlaneShop>& r) {
  r.Field("selectedPlane", &PlaneShop::selectedPlane);
  r.Field("skinKind", &PlaneShop::skinKind);
  r.Field("commonSkin", &PlaneShop::commonSkin);
  r.Field("epicSkin", &PlaneShop::epicSkin);
  r.Field("dailyCardsClaimed", &PlaneShop::dailyCardsClaimed);
  r.Field("newPlaneBadge", &PlaneShop::newPlaneBadge);
  r.Field("newSkinBadge", &PlaneShop::newSkinBadge);
  r.Field("playerPlane", &PlaneShop::playerPlane);
  r.Field("interface", &PlaneShop::interface);
  r.Field("session", &PlaneShop::session);
  r.Field("commonSkinMaterials", &PlaneShop::commonSkinMaterials);
  r.Field("epicSkinMaterials", &PlaneShop::epicSkinMaterials);
  r.Field("epicExtras", &PlaneShop::epicExtras);
  r.Field("normalBlade", &PlaneShop::normalBlade);
  r.Field("unownedPlanes", &PlaneShop::unownedPlanes);
  r.Field("shopPanel", &PlaneShop::shopPanel).Required();
  r.Field("tabs", &PlaneShop::tabs);
  r.Field("tabHeaders", &PlaneShop::tabHeaders);
  r.Field("tabColors", &PlaneShop::tabColors);
  r.Field("tabBackground", &PlaneShop::tabBackground);
  r.Field("levelLock", &PlaneShop::levelLock);
  r.Field("stage", &PlaneShop::stage);
  r.Field("dailyPanel", &PlaneShop::dailyPanel);
  r.Field("dailySkinPanel", &PlaneShop::dailySkinPanel);
  r.Field("nextDailyCard", &PlaneShop::nextDailyCard);
  r.Field("dailyButton", &PlaneShop::dailyButton);
  r.Field("epicSkinOffers", &PlaneShop::epicSkinOffers);
  r.Field("offeredSkinName", &PlaneShop::offeredSkinName);
  r.Field("offeredSkinImage", &PlaneShop::offeredSkinImage);
  r.Field("doubleGunButton", &PlaneShop::doubleGunButton);
  r.Field("doubleGunActivePanel", &PlaneShop::doubleGunActivePanel);
  r.Field("shopBadge", &PlaneShop::shopBadge);
  r.Field("planeBadge", &PlaneShop::planeBadge);
  r.Field("skinBadge", &PlaneShop::skinBadge);
  r.Field("noAdsNotice", &PlaneShop::noAdsNotice);
  r.Field("celebration", &PlaneShop::celebration);
  r.Field("payoutFlight", &PlaneShop::payoutFlight);
  r.Field("endFlight", &PlaneShop::endFlight);
  r.Field("cashCounter", &PlaneShop::cashCounter);
  r.Field("currentEntry", &PlaneShop::currentEntry);
  r.Field("offeredSkin", &PlaneShop::offeredSkin);
  r.Field("lastClickedPlane", &PlaneShop::lastClickedPlane);
  r.Method("SelectPlane", &PlaneShop::SelectPlane);
  r.Method("ApplyPlaneSkin", &PlaneShop::ApplyPlaneSkin);
  r.Method("OpenShop", &PlaneShop::OpenShop);
  r.Method("OpenUnlockShop", &PlaneShop::OpenUnlockShop);
  r.Method("CloseShop", &PlaneShop::CloseShop);
  r.Method("ShowTab", &PlaneShop::ShowTab);
  r.Method("BuyEntry", &PlaneShop::BuyEntry);
  r.Method("BuyEntryWithAd", &PlaneShop::BuyEntryWithAd);
  r.Method("GrantEntry", &PlaneShop::GrantEntry);
  r.Method("StopPlane", &PlaneShop::StopPlane);
  r.Method("MovePlane", &PlaneShop::MovePlane);
  r.Method("ShowBadges", &PlaneShop::ShowBadges);
  r.Method("HideBadges", &PlaneShop::HideBadges);
  r.Method("OfferEpicSkin", &PlaneShop::OfferEpicSkin);
  r.Method("ClaimBaseSkin", &PlaneShop::ClaimBaseSkin);
  r.Method("ClaimRocketSkin", &PlaneShop::ClaimRocketSkin);
  r.Method("GrantOfferedSkin", &PlaneShop::GrantOfferedSkin);
  r.Method("ClaimDoubleGun", &PlaneShop::ClaimDoubleGun);
  r.Method("OpenDailyPanel", &PlaneShop::OpenDailyPanel);
  r.Method("ClaimDailyCard", &PlaneShop::ClaimDailyCard);
  r.Method("OpenDailySkinPanel", &PlaneShop::OpenDailySkinPanel);
  r.Method("CountDailyCard", &PlaneShop::CountDailyCard);
  r.Method("ShowNoAdsNotice", &PlaneShop::ShowNoAdsNotice);
}

PlaneShop::ClassWideFlags& PlaneShop::flags(sg::World& world) { return ClassWide<ClassWideFlags>(world); }

// A shop that wakes while Instance is already set leaves it alone. The values read here replace
// those from the scene, and ShowBadges in Start depends on the two badge numbers.
void PlaneShop::Awake() {
  if (!Instance) Instance = this;
  sg::Prefs& prefs = world().prefs();
  selectedPlane = prefs.GetInt(keys::planeNoPref.name, keys::planeNoPref.def);
  skinKind = prefs.GetInt(keys::planeSkinSelectNoPref.name, keys::planeSkinSelectNoPref.def);
  commonSkin = prefs.GetInt(keys::planeCommonSkinNoPref.name, keys::planeCommonSkinNoPref.def);
  epicSkin = prefs.GetInt(keys::planeEpicSkinNoPref.name, keys::planeEpicSkinNoPref.def);
  dailyCardsClaimed = prefs.GetInt(keys::dayNoPref.name, keys::dayNoPref.def);
  newPlaneBadge = prefs.GetInt(keys::planeShopindiPref.name, keys::planeShopindiPref.def);
  newSkinBadge = prefs.GetInt(keys::skinShopindiPref.name, keys::skinShopindiPref.def);
}

void PlaneShop::Start() {
  // The interface may open the unlock shop as the level begins, before this runs.
  if (!openedBeforeStart_) Show(shopPanel, false);
  int level = shop::LevelNumber(world(), interface);
  ClassWideFlags& f = flags(world());
  // The test is for equality, so the panel opens by itself at level number 2 but not at 3. Setting
  // the flag at once keeps it closed if level 2 is started again in the same run.
  if (!f.dailyOpened && level == kDailyOpenLevel) {
    f.dailyOpened = true;
    if (playerPlane) playerPlane->HidePlane();
    Show(dailyPanel, true);
    shop::PlaySound("dailyreward");
  }
  // With the limit at 1, the button is hidden at level number 1 and left as the scene has it from
  // 2 on.
  if (level <= kDailyButtonLevel) Show(dailyButton, false);
  ShowBadges();
}

// Selection ----------------------------------------------------------------------------------

void PlaneShop::SelectPlane(int plane) {
  // CurrentSkinMaterial and ApplyPlaneSkin read selectedPlane, so it has to hold the new plane
  // before the player plane is told to change.
  selectedPlane = plane;
  world().prefs().SetInt(keys::planeNoPref.name, selectedPlane);
  if (playerPlane) playerPlane->ShowChosenPlane();
}

// Kind 0 stores the number as the common skin and other kinds store it as the epic skin. The other
// category keeps its last number: SelectSkin(1, 4) sets skinKind to 1 and epicSkin to 4 and leaves
// commonSkin as it was.
void PlaneShop::SelectSkin(int kind, int skin) {
  skinKind = kind;
  sg::Prefs& prefs = world().prefs();
  sg::Prefs::Transaction saving(prefs);  // the category and the skin in use, together
  prefs.SetInt(keys::planeSkinSelectNoPref.name, skinKind);
  if (kind != 0) {
    epicSkin = skin;
    prefs.SetInt(keys::planeEpicSkinNoPref.name, skin);
  } else {
    commonSkin = skin;
    prefs.SetInt(keys::planeCommonSkinNoPref.name, skin);
  }
  if (playerPlane) playerPlane->ApplySkin();
}

// Skin appearance ----------------------------------------------------------------------------

std::shared_ptr<sg::Material> PlaneShop::Skin(const std::vector<std::shared_ptr<sg::Material>>& list, int i) {
  // An index outside the list gives null, as with epicSkin's initial -1. Callers must check for
  // it; ApplyPlaneSkin then leaves the body's material unchanged.
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : nullptr;
}

// Turns off the plane parts two levels down and leaves the skin nodes above them as they are, so
// ShowExtra has just one part to turn on again.
void PlaneShop::HideEpicExtras(sg::Transform* extras) {
  if (!extras) return;
  for (int s = 0; s < extras->childCount(); ++s) {
    sg::Transform* skin = extras->GetChild(s);
    for (int p = 0; p < skin->childCount(); ++p) skin->GetChild(p)->gameObject().SetActive(false);
  }
}

// Turns on the part for this plane under the node for this skin: skin 4 with plane 2 is child 2 of
// child 4. It hides nothing, so HideEpicExtras has to run first or parts of an earlier skin stay
// visible.
void PlaneShop::ShowExtra(sg::Transform* extras, int skin, int plane) {
  sg::Transform* skinExtras = extras ? extras->GetChild(skin) : nullptr;
  if (sg::Transform* part = skinExtras ? skinExtras->GetChild(plane) : nullptr) part->gameObject().SetActive(true);
}

// More than a getter: it also switches the extras and the blade of the scene's plane to match the
// current choice.
std::shared_ptr<sg::Material> PlaneShop::CurrentSkinMaterial() {
  return DressPlaneModel(skinKind, skinKind == 0 ? commonSkin : epicSkin,
                           epicExtras.get(), selectedPlane, normalBlade.get());
}

// Works from its arguments and leaves the saved choice alone, so it can dress a model in a skin
// the player has not chosen. It sets the extras and the blade itself, but the material is returned
// for the caller to apply and may be null.
std::shared_ptr<sg::Material> PlaneShop::DressPlaneModel(int kind, int skin, sg::Transform* extras, int plane,
                                                         sg::GameObject* blade) {
  HideEpicExtras(extras);
  if (kind == 0) {
    Show(blade, true);
    return Skin(commonSkinMaterials, skin);
  }
  // Epic skin 4 brings its own blade, so the normal one is hidden for it and shown for the other
  // epic skins.
  Show(blade, skin != kBladeSkin);
  ShowExtra(extras, skin, plane);
  return Skin(epicSkinMaterials, skin);
}

// Takes the category from the shop's own skinKind, where DressPlaneModel is given it, and touches
// no material. With a common skin in use it just clears the extras and shows the normal blade.
void PlaneShop::ShowEpicExtras(sg::Transform* extras, int plane, sg::GameObject* blade, int skin) {
  HideEpicExtras(extras);
  if (skinKind == 0) {
    Show(blade, true);
    return;
  }
  Show(blade, epicSkin != kBladeSkin);
  ShowExtra(extras, skin, plane);
}

void PlaneShop::ApplyPlaneSkin() {
  // Fetched before the checks on purpose of its side effect: the extras and the blade are updated
  // even when there is no player plane or no material to set.
  std::shared_ptr<sg::Material> skin = CurrentSkinMaterial();
  if (!playerPlane || !skin) return;
  if (sg::MeshRenderer* body = shop::At(playerPlane->bodyRenderers, selectedPlane)) body->SetMaterial(skin);
}

// Panel ----------------------------------------------------------------------------------------

void PlaneShop::CoverMenu(bool cover) { shop::CoverMenu(shop::InterfaceOf(interface), coveredMenu_, cover); }

void PlaneShop::OpenShop() {
  // Tells a later Start to leave the panel open.
  openedBeforeStart_ = true;
  Show(shopPanel, true);
  CoverMenu(true);
  // The preview returns to the plane pressed last, owned or not; -1 means none has been pressed
  // yet. With selectedPlane 0 and lastClickedPlane 3, the stage shows plane 3.
  if (stage) stage->ShowModel(lastClickedPlane == -1 ? selectedPlane : lastClickedPlane, true);
  ShowTab(0);
  StopPlane();
}

void PlaneShop::OpenUnlockShop() {
  openedBeforeStart_ = true;
  Show(shopPanel, true);
  CoverMenu(true);
  // Shows the plane named by the interface's flag instead of the player's choice. While
  // openUnlockShop is set, ShopEntry::Refresh presses no plane entry, so the ShowTab call below
  // does not replace this model.
  if (stage) stage->ShowModel(LevelInterface::flags(world()).unlockShopPlane, true);
  ShowTab(0);
  StopPlane();
}

void PlaneShop::CloseShop() {
  Show(shopPanel, false);
  // The stage stands in front of the camera rather than in a picture: it goes with the panel.
  if (stage) stage->Hide();
  CoverMenu(false);
  MovePlane();
  // Once this is cleared, the next refresh may press the chosen plane's entry again.
  LevelInterface::flags(world()).openUnlockShop = false;
}

void PlaneShop::ShowTab(int tab) {
  // A tab number outside the list is ignored, and the tab already open stays.
  if (tab < 0 || tab >= static_cast<int>(tabs.size())) return;
  currentTab_ = tab;
  for (auto& c : tabs) Show(c, false);
  sg::GameObject* shown = tabs[static_cast<std::size_t>(tab)].get();
  Show(shown, true);
  // The tab is visible before its entries refresh. Refresh can press the entry in use, which sets
  // the marks, the buttons and the stage, so showing a tab does more than swap panels.
  if (shown && shown->transform().childCount() > 0) {
    sg::Transform* items = shown->transform().GetChild(0);
    for (int i = 0; i < items->childCount(); ++i)
      if (auto* item = items->GetChild(i)->gameObject().GetComponent<ShopEntry>()) item->Refresh();
  }
  for (int h = 0; h < static_cast<int>(tabHeaders.size()); ++h) {
    sg::Animator* header = tabHeaders[static_cast<std::size_t>(h)].get();
    if (!header) continue;
    // The header's look for an unselected tab is the second child of its first child; it is hidden
    // on the open tab, while the animator's "on" is set there.
    sg::Transform* first = header->transform().GetChild(0);
    sg::Transform* unselected = first ? first->GetChild(1) : nullptr;
    if (unselected) unselected->gameObject().SetActive(h != tab);
    header->SetBool("on", h == tab);
  }
  // There may be fewer colours than tabs; a tab without one keeps the colour shown before.
  if (tabBackground && tab < static_cast<int>(tabColors.size()))
    tabBackground->color = tabColors[static_cast<std::size_t>(tab)];
  Show(levelLock, false);
}

// currentEntry is set when an unowned entry whose level is reached is pressed, and cleared when an
// owned or level-locked one is. Without it the button does nothing.
void PlaneShop::BuyEntry() {
  if (currentEntry) currentEntry->BuyWithCoins();
}

void PlaneShop::BuyEntryWithAd() {
  if (!currentEntry) return;
  // The result arrives through the callback, so GrantEntry checks currentEntry again before it
  // unlocks. A failed request leaves the entry as it was.
  shop::RequestReward(currentEntry->Placement(), *this, [this](bool ok) { GrantEntry(ok); });
}

void PlaneShop::GrantEntry(bool isSuccess) {
  if (isSuccess && currentEntry) currentEntry->Unlock();
}

// Hides the player's plane while a panel is in front; MovePlane shows it again.
void PlaneShop::StopPlane() {
  if (playerPlane) playerPlane->HidePlane();
}

void PlaneShop::MovePlane() {
  if (playerPlane) playerPlane->ShowPlane();
}

// Badges ---------------------------------------------------------------------------------------

void PlaneShop::SetBadge(bool isPlane, int item) {
  // Stores and saves which item is new, with -1 for none. The badge objects do not change here;
  // ShowBadges and HideBadges do that.
  if (isPlane) {
    newPlaneBadge = item;
    world().prefs().SetInt(keys::planeShopindiPref.name, item);
  } else {
    newSkinBadge = item;
    world().prefs().SetInt(keys::skinShopindiPref.name, item);
  }
}

// Turns badges on but none off, so a cleared mark needs HideBadges. The shop's own badge shows if
// either kind has something new.
void PlaneShop::ShowBadges() {
  if (newPlaneBadge != -1) Show(planeBadge, true);
  if (newSkinBadge != -1) Show(skinBadge, true);
  if (newPlaneBadge != -1 || newSkinBadge != -1) Show(shopBadge, true);
}

// Meant to run after SetBadge has cleared one mark, and works out which badge to hide from the
// mark that remains. With plane 3 and skin 5 new, pressing plane 3 clears its mark, so the plane
// badge goes and the shop badge stays for the skin. The shop badge goes once both marks are -1.
void PlaneShop::HideBadges() {
  if (newPlaneBadge != -1) {
    Show(skinBadge, false);
  } else if (newSkinBadge != -1) {
    Show(planeBadge, false);
  } else {
    Show(planeBadge, false);
    Show(skinBadge, false);
    Show(shopBadge, false);
  }
}

// Rewards --------------------------------------------------------------------------------------

int PlaneShop::PlaneAtPosition(int cursor) {
  // Turns a position among the unowned planes into a plane number. With planes 2, 5 and 7 unowned,
  // position 1 gives 5, -2 gives 2, and 3 is past the end and gives a random one of the three.
  // Pruning comes first because the entries are used below without a null check.
  shop::Prune(unownedPlanes);
  const int n = static_cast<int>(unownedPlanes.size());
  // The meter's counter drops with every plane bought in the shop and can fall below 0;
  // it then names the first plane left.
  const int position = cursor < 0 ? 0 : cursor;
  if (n > 0 && position <= n - 1) return unownedPlanes[static_cast<std::size_t>(position)]->number;
  if (n > 0) return unownedPlanes[static_cast<std::size_t>(world().random().Range(0, n))]->number;
  // With no plane left, the position comes back unchanged, so the result need not be an unowned
  // plane.
  return cursor;
}

ShopEntry* PlaneShop::DrawDailySkin() {
  // The skin leaves the list when it is drawn, before it is unlocked, so a second draw cannot
  // return the same one. ShopEntry::Awake fills the list.
  shop::Prune(unownedEpicSkins);
  if (unownedEpicSkins.empty()) return nullptr;
  int i = world().random().Range(0, static_cast<int>(unownedEpicSkins.size()));
  ShopEntry* skin = unownedEpicSkins[static_cast<std::size_t>(i)].get();
  unownedEpicSkins.erase(unownedEpicSkins.begin() + i);
  return skin;
}

void PlaneShop::OfferEpicSkin(int skin) {
  // The skin asked for is offered if it exists and is unowned; otherwise a random unowned one
  // takes its place. From there on k is the number to use: if 2 is asked for but owned and 5 is
  // drawn, the picture, the stage and offeredSkin use 5.
  ShopEntry* offer = shop::At(epicSkinOffers, skin);
  int k = skin;
  if (!offer || offer->owned()) {
    shop::Prune(unownedEpicSkins);
    if (unownedEpicSkins.empty()) {
      // Every epic skin is owned: there is nothing to offer.
      offeredSkin = -1;
      return;
    }
    // Unlike in DrawDailySkin, the entry stays in the list, since the player may still decline it;
    // Unlock removes it.
    offer = unownedEpicSkins[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(unownedEpicSkins.size())))].get();
    k = offer->number;
  }
  if (offeredSkinName && offer->itemNameText) offeredSkinName->SetText(offer->itemNameText->text);
  else if (offeredSkinName) offeredSkinName->SetText(offer->itemName);
  if (offeredSkinImage) {
    if (auto mat = Skin(epicSkinMaterials, k)) offeredSkinImage->color = mat->color;
  }
  // The offer shares the daily skin panel, which also puts the skin on the stage. The stage calls
  // below come after it, so the skin is shown without the base or the locked look.
  OpenDailySkinPanel(k);
  if (stage) {
    Show(stage->base, false);
    Show(stage->lockedLook, false);
    stage->ShowUnlocked();
  }
  // The claim methods find the skin to unlock or to mark through this number.
  offeredSkin = k;
}

void PlaneShop::Win(bool isBase, float delay) {
  // The linked session is preferred to the class-wide one; without either, no win is reported.
  LevelSession* levelSession = session ? session.get() : LevelSession::Instance.get();
  if (!levelSession) return;
  if (isBase) levelSession->BaseWin(delay);
  else levelSession->RocketSkinWin(delay);
}

// Ends a skin offer. Without the ad, the skin is just marked as new in the shop and the level is
// won at once. With it, the skin is unlocked and the win is delayed.
void PlaneShop::ClaimSkin(bool isRv, bool isBase) {
  if (!isRv) {
    SetBadge(false, offeredSkin);
    Win(isBase, 0);
    return;
  }
  shop::RequestReward("BaseLevel_EpicSkinrewards", *this, [this, isBase](bool ok) {
    // A failed request changes nothing: the level is not won yet and the offer stands.
    if (!ok) return;
    // The win and the celebration get the same delay, 3 for a base and 2 for a rocket skin, so the
    // two stay in step.
    float delay = isBase ? kBaseWinDelay : kRocketWinDelay;
    if (ShopEntry* skin = shop::At(epicSkinOffers, offeredSkin)) skin->Unlock();
    Win(isBase, delay);
    if (LevelInterface* ui = shop::InterfaceOf(interface)) ui->skipAds = true;
    // The skin is already owned and selected by Unlock, so nothing is left to point out in the
    // shop.
    SetBadge(false, -1);
    if (celebration) {
      celebration->gameObject().SetActive(true);
      celebration->RewardCollected(delay);
    }
  });
}

void PlaneShop::ClaimBaseSkin(bool isRv) { ClaimSkin(isRv, true); }
void PlaneShop::ClaimRocketSkin(bool isRv) { ClaimSkin(isRv, false); }

// Unlocks the offered skin and nothing more: no ad request, no win and no badge change.
void PlaneShop::GrantOfferedSkin() {
  if (ShopEntry* skin = shop::At(epicSkinOffers, offeredSkin)) skin->Unlock();
}

void PlaneShop::ClaimDoubleGun() {
  shop::RequestReward("DoubleGun", *this, [this](bool ok) {
    // The button is swapped for the active panel on success; after a failure it stays, so the
    // player can try again.
    if (!ok) return;
    Show(doubleGunButton, false);
    Show(doubleGunActivePanel, true);
    if (LevelSession* levelSession = session ? session.get() : LevelSession::Instance.get())
      levelSession->GrantDoubleGun();
  });
}

// Daily rewards ----------------------------------------------------------------------------------

void PlaneShop::OpenDailyPanel() {
  Show(dailyPanel, true);
  StopPlane();
}

void PlaneShop::ClaimDailyCard() { CallOn(nextDailyCard, "GrantReward", sg::MethodArg::Bool(true)); }

// Previews the skin on the player's selected plane; kind 1 is the epic category. OfferEpicSkin
// uses it too.
void PlaneShop::OpenDailySkinPanel(int skin) {
  if (stage) {
    stage->SwitchPlane(selectedPlane);
    stage->SwitchSkin(1, skin);
  }
  Show(dailySkinPanel, true);
}

void PlaneShop::CountDailyCard() {
  ++dailyCardsClaimed;
  world().prefs().SetInt(keys::dayNoPref.name, dailyCardsClaimed);
}

// Shared services --------------------------------------------------------------------------------

void PlaneShop::FlyPayout(float x, float y, float value, bool isDaily) {
  // The caller has credited the payout; this only shows it flying in. A shop without a
  // flight of its own shows it with the scene's payout flight, else the counter shows it at once.
  if (payoutFlight) return payoutFlight->Fly(x, y, 0, cashCounter, value, isDaily);
  if (ShopPayouts* payouts = world().FindObjectOfType<ShopPayouts>(); payouts && payouts->payoutFlight)
    return payouts->FlyPayout(x, y, value, isDaily);
}

void PlaneShop::FlyEndReward(float x, float y) {
  // Credited as it is asked for; the flight shows it.
  if (LevelInterface* ui = interface ? interface.get() : LevelInterface::Instance.get()) ui->AddCash(kEndRewardValue);
  // Without a flight the coins are still added; just the animation is missing.
  if (endFlight) endFlight->Fly(x, y, 0, cashCounter, kEndRewardValue, false);
}

void PlaneShop::ShowNoAdsNotice() {
  sg::Animator* notice = noAdsNotice.get();
  if (!notice) return;
  // The object is turned on before the trigger so that the notice is visible when it plays.
  notice->gameObject().SetActive(true);
  notice->SetTrigger("play");
}

SG_REGISTER_COMPONENT(PlaneShop)

}  // namespace game
