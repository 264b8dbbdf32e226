/*
 * Runs one item of the plane or gun shop: a plane, a gun, or a skin when neither flag is set.
 * Pressing an owned item selects it, while pressing an unowned one previews it on the stage and,
 * if its level is reached, makes it the shop's currentEntry. The shop's buy calls come back
 * through that entry to BuyWithCoins or Unlock. Marks, badges, the current entry and the lists of
 * unowned items live in the shop and are shared by its entries, so a change here often has to
 * update them as well.
 */
#include "shop/shop_entry.h"

#include "platform/field_traits.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "services/analytics_reporter.h"
#include "services/ad_offer_reporter.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "shop/gun_shop.h"
#include "shop/shop_stage.h"
#include "shop/shop_support.h"
#include "shop/plane_shop.h"

namespace game {

using shop::Show;

void ShopEntry::Reflect(sg::TypeBuilder<ShopEntry>& r) {
  r.Field("isPlane", &ShopEntry::isPlane);
  r.Field("isGun", &ShopEntry::isGun);
  r.Field("skinKind", &ShopEntry::skinKind).Range(0, 1);
  r.Field("number", &ShopEntry::number).Min(0);
  r.Field("price", &ShopEntry::price).Min(0);
  r.Field("unlockLevel", &ShopEntry::unlockLevel).Min(0);
  r.Field("ownedFromStart", &ShopEntry::ownedFromStart);
  r.Field("itemNameText", &ShopEntry::itemNameText);
  r.Field("itemName", &ShopEntry::itemName);
  r.Field("placementSuffix", &ShopEntry::placementSuffix);
  r.Field("availableLook", &ShopEntry::availableLook);
  r.Field("unavailableLook", &ShopEntry::unavailableLook);
  r.Field("ownedLook", &ShopEntry::ownedLook);
  r.Field("lockedLook", &ShopEntry::lockedLook);
  r.Field("buyButtons", &ShopEntry::buyButtons);
  r.Field("coinButton", &ShopEntry::coinButton);
  r.Field("priceText", &ShopEntry::priceText);
  r.Field("levelLock", &ShopEntry::levelLock);
  r.Field("levelLockText", &ShopEntry::levelLockText);
  r.Field("selectedMark", &ShopEntry::selectedMark);
  r.Field("badge", &ShopEntry::badge);
  r.Field("planeShop", &ShopEntry::planeShop);
  r.Field("gunShop", &ShopEntry::gunShop);
  r.Field("interface", &ShopEntry::interface);
  r.Field("stage", &ShopEntry::stage);
  r.Field("offerReporter", &ShopEntry::offerReporter);
  r.Field("ownedFlag", &ShopEntry::ownedFlag);
  r.Method("Refresh", &ShopEntry::Refresh);
  r.Method("OnCall", &ShopEntry::OnCall);
  r.Method("OnButtonPress", &ShopEntry::OnButtonPress);
  r.Method("StartButtonPress", &ShopEntry::StartButtonPress);
  r.Method("ShowPrice", &ShopEntry::ShowPrice);
  r.Method("Select", &ShopEntry::Select);
  r.Method("BuyWithCoins", &ShopEntry::BuyWithCoins);
  r.Method("Unlock", &ShopEntry::Unlock);
  // The code tests isPlane first in some places and isGun first in others, so an entry with both
  // set would be treated as a plane in one and a gun in the other.
  r.Validate([](ShopEntry& s, sg::Validator& v) {
    if (s.isPlane && s.isGun) v.Error("isGun", "an entry is a plane or a gun, not both");
  });
}

void ShopEntry::Awake() {
  // Ownership is saved under the object's name. Renaming the object loses the saved purchase, and
  // two entries with the same name would share one.
  ownedFlag = world().prefs().GetInt(gameObject().name(), keys::ownedDefault);
  if (ownedFlag == 1 || ownedFromStart) {
    ownedFlag = 1;
    ShowOwned();
    // Planes and guns start in the shop's list and are taken out when owned. Epic skins work the
    // other way round: the unowned ones add themselves below.
    if (isPlane && planeShop) shop::Remove(planeShop->unownedPlanes, this);
    if (isGun && gunShop) shop::Remove(gunShop->unownedGuns, this);
  } else if (isEpicSkin() && planeShop) {
    planeShop->unownedEpicSkins.push_back(this);
  }
}

// Tab refresh ------------------------------------------------------------------------------------

void ShopEntry::Refresh() {
  // Opens the look once the level is reached, but does not lock it again below that level.
  if (shop::LevelNumber(world(), interface) >= unlockLevel) {
    Show(lockedLook, false);
    Show(availableLook, true);
  }
  if (isGun) {
    if (gunShop && gunShop->selectedGun == number) {
      gunShop->selectedGunMark = selectedMark;
      Show(selectedMark, true);
      // Refreshing the item in use presses it, which brings the stage, the marks and the buttons
      // in line with the saved choice.
      OnButtonPress();
    }
  } else if (isPlane) {
    // During an unlock visit no plane is pressed, so the stage keeps the plane that OpenUnlockShop
    // put there.
    if (planeShop && !LevelInterface::flags(world()).openUnlockShop) {
      int shown = planeShop->lastClickedPlane == -1 ? planeShop->selectedPlane : planeShop->lastClickedPlane;
      if (number == shown) {
        planeShop->selectedPlaneMark = selectedMark;
        Show(selectedMark, true);
        OnButtonPress();
      }
    }
  } else if (planeShop) {
    // The common and epic skins share one choice. With skinKind 1 in use, common entries drop
    // their mark and buttons, and the epic entry whose number equals epicSkin is pressed.
    if (skinKind != planeShop->skinKind) {
      Show(buyButtons, false);
      Show(selectedMark, false);
    } else if (number == (isEpicSkin() ? planeShop->epicSkin : planeShop->commonSkin)) {
      OnButtonPress();
    }
  }
  if (HasBadge() && BadgeIndex() == number) Show(badge, true);
}

// A stage linked to the entry itself comes before its shop's stage; the result may be null.
ShopStage* ShopEntry::StageInUse() const {
  if (stage) return stage.get();
  if (isGun) return gunShop ? gunShop->stage.get() : nullptr;
  return planeShop ? planeShop->stage.get() : nullptr;
}

// Common skins get no badge.
bool ShopEntry::HasBadge() const { return isGun || isPlane || isEpicSkin(); }

int ShopEntry::BadgeIndex() const {
  if (isGun) return gunShop ? gunShop->newGunBadge : -1;
  if (!planeShop) return -1;
  return isPlane ? planeShop->newPlaneBadge : planeShop->newSkinBadge;
}

void ShopEntry::ClearBadge() {
  if (isGun) {
    if (!gunShop) return;
    // The mark is cleared first because HideBadges decides from the marks what to hide.
    gunShop->SetBadge(-1);
    gunShop->HideBadges();
  } else {
    if (!planeShop) return;
    planeShop->SetBadge(isPlane, -1);
    planeShop->HideBadges();
  }
  Show(badge, false);
}

// Press ----------------------------------------------------------------------------------------

void ShopEntry::OnButtonPress() { Press(false); }
// A start press shows the item in the same way, but keeps its new badge and reports no ad offer.
void ShopEntry::StartButtonPress() { Press(true); }

// The buy buttons shown belong to the entry pressed last: every other entry of the same shop
// hides its own, so a button left from an earlier press can never buy that earlier entry.
void ShopEntry::HideOtherButtons() {
  for (ShopEntry* other : world().FindObjectsOfType<ShopEntry>(true)) {
    if (other == this) continue;
    // Guns are matched by gun shop and the rest by plane shop. Planes and skins therefore count as
    // one shop, and pressing a skin also hides a plane's buttons.
    if (isGun ? (!other->isGun || other->gunShop.get() != gunShop.get()) : (other->isGun || other->planeShop.get() != planeShop.get())) continue;
    Show(other->buyButtons, false);
  }
}

// Clears the shop's current entry whichever entry it is, so the shop's buy calls find nothing to
// act on.
void ShopEntry::ForgetAsCurrent() {
  sg::Ref<ShopEntry>* current = isGun ? (gunShop ? &gunShop->currentEntry : nullptr) : (planeShop ? &planeShop->currentEntry : nullptr);
  if (current) current->reset();
}

// An unowned item is just previewed: its mark and stage model change, but the saved choice does
// not. HideOtherButtons runs first, so ShowPrice can then turn on this entry's buttons alone.
void ShopEntry::Press(bool isStart) {
  HideOtherButtons();
  if (owned()) {
    // An owned entry has nothing to buy.
    ForgetAsCurrent();
    Select();
    Show(buyButtons, false);
    Show(levelLock, false);
    if (ShopStage* stage = StageInUse()) stage->ShowUnlocked();
  } else {
    ShowPrice(isStart);
    if (ShopStage* stage = StageInUse()) stage->ShowLocked();
    // Every non-gun entry other than a plane is compared with the skin mark.
    int badge = isGun ? (gunShop ? gunShop->newGunBadge : -1) : !planeShop ? -1 : isPlane ? planeShop->newPlaneBadge : planeShop->newSkinBadge;
    if (!isStart && badge == number) ClearBadge();
  }
  ShowSelectedMark();
  if (ShopStage* stage = StageInUse()) {
    if (isGun) {
      if (gunShop) gunShop->selectedGunMark = selectedMark;
      stage->SwitchGun(number, false);
    } else if (isPlane) {
      stage->SwitchPlane(number);
    } else {
      stage->SwitchSkin(skinKind, number);
    }
  }
  shop::PlaySound("tap");
  // OpenShop and Refresh return to this plane, even if it is not owned.
  if (isPlane && planeShop) planeShop->lastClickedPlane = number;
}

void ShopEntry::ShowSelectedMark() {
  sg::Ref<sg::GameObject>* current = nullptr;
  if (isGun) current = gunShop ? &gunShop->selectedGunMark : nullptr;
  else if (planeShop) current = isPlane ? &planeShop->selectedPlaneMark : &planeShop->selectedSkinMark;
  if (current) {
    // The old mark is hidden before the new one is shown. If both are the same object, it still
    // ends up visible.
    Show(*current, false);
    *current = selectedMark;
  }
  Show(selectedMark, true);
}

// Price and availability ------------------------------------------------------------------------

void ShopEntry::ShowPrice(bool isStart) {
  if (owned()) return;
  // Below the unlock level the entry cannot be bought, so the current entry is dropped along with
  // the buttons. The message shows one more than the stored value: unlockLevel 4 reads "Reach
  // Level 5".
  if (shop::LevelNumber(world(), interface) < unlockLevel) {
    ForgetAsCurrent();
    Show(buyButtons, false);
    Show(levelLock, true);
    if (levelLockText) levelLockText->SetText("Reach Level " + std::to_string(unlockLevel + 1));
    return;
  }
  Show(lockedLook, false);
  Show(levelLock, false);
  Show(buyButtons, true);
  if (isGun) {
    if (gunShop) gunShop->currentEntry = this;
  } else if (planeShop) {
    planeShop->currentEntry = this;
  }
  if (offerReporter && !isStart) offerReporter->ReportWithSuffix(placementSuffix);
  // Planes and guns are never sold for coins.
  if (isPlane || isGun) return;
  if (priceText) priceText->SetText(std::to_string(price));
  LevelInterface* ui = shop::InterfaceOf(interface);
  // A price equal to the cash is enough: at price 500 the button works with 500 and not with 499.
  // Without an interface it stays off.
  if (coinButton) coinButton->interactable = ui && ui->cash >= price;
}

// Select, buy, unlock ------------------------------------------------------------------------------

void ShopEntry::Select() {
  // Makes the item the saved choice and shows it on the stage. It does not check ownership: Press
  // calls it for owned entries, and Unlock just before it saves ownership.
  if (isPlane) {
    if (planeShop) planeShop->SelectPlane(number);
    if (ShopStage* stage = StageInUse()) stage->ShowModel(number, true);
  } else if (isGun) {
    if (gunShop) {
      gunShop->SelectGun(number);
      gunShop->selectedEntry = this;
    }
    if (ShopStage* stage = StageInUse()) stage->SwitchGun(number, false);
  } else {
    if (planeShop) planeShop->SelectSkin(skinKind, number);
    if (ShopStage* stage = StageInUse()) stage->SwitchSkin(skinKind, number);
  }
  Show(selectedMark, true);
  ShowOwned();
}

void ShopEntry::ShowOwned() {
  Show(availableLook, true);
  Show(ownedLook, true);
  Show(lockedLook, false);
}

void ShopEntry::BuyWithCoins() {
  LevelInterface* ui = shop::InterfaceOf(interface);
  // Checked first: the coin button is only interactive when the coins suffice.
  if (!ui || owned() || ui->cash < price) return;
  sg::Prefs::Transaction saving(world().prefs());  // the coins paid and the item, together
  // The coins go before the report, which reads ui->cash for the balance after the purchase.
  ui->ReduceCash(price);
  if (AnalyticsReporter* analytics = AnalyticsReporter::Instance.get())
    analytics->MoneyTransaction(true, price, ui->cash, gameObject().name() + placementSuffix, "NO SHOP");
  Unlock();
}

// The common end of coin purchases, rewarded ads and gifts, without a price or level check. Call
// it once for an item, since the counters below drop on each call.
void ShopEntry::Unlock() {
  sg::Prefs::Transaction saving(world().prefs());  // ownership, selection and the shops' counters
  Select();
  SaveOwned();
  Show(buyButtons, false);
  Show(lockedLook, false);
  shop::PlaySound("unlock");
  ShopStage* stage = nullptr;
  if (isGun) stage = gunShop ? gunShop->stage.get() : nullptr;
  else stage = planeShop ? planeShop->stage.get() : nullptr;
  if (stage && stage->unlockSmoke) stage->unlockSmoke->Play();
  shop::VibrateSuccess();
  // An owned plane or gun must leave the list, or the rewards that pick from it could give it
  // again.
  if (isPlane && planeShop) shop::Remove(planeShop->unownedPlanes, this);
  if (isGun && gunShop) shop::Remove(gunShop->unownedGuns, this);
  // An owned epic skin can no longer be drawn as an offer.
  if (isEpicSkin() && planeShop) shop::Remove(planeShop->unownedEpicSkins, this);
  if (ShopStage* stage = StageInUse()) stage->ShowUnlocked();
  if (isPlane) {
    sg::Prefs& prefs = world().prefs();
    // The counter drops with the list so that it keeps naming the same plane. With 2, 5 and 7
    // unowned, position 2 names 7; once 2 is bought the list is 5 and 7, and position 1 still
    // names 7. It may fall below 0, which PlaneAtPosition reads as the first plane.
    const int position = prefs.GetIntClamped(keys::planeUnlockNoPref.name, keys::planeUnlockNoPref.def,
                                             -keys::planeUnlockReach, keys::planeUnlockReach);
    prefs.SetInt(keys::planeUnlockNoPref.name, position - 1);
  } else if (isGun && gunShop) {
    gunShop->LowerRewardCounter();
  }
}

// Names the ad placement that PlaneShop::BuyEntryWithAd requests. The suffix tells items of one
// kind apart; common skins share a single name without it.
std::string ShopEntry::Placement() const {
  if (isPlane) return "Jet_Unlock" + placementSuffix;
  if (isGun) return "GunShop_Unlock" + placementSuffix;
  if (isEpicSkin()) return "Skin_Epic_Unlock" + placementSuffix;
  return "Skin_Common_Unlock_Free";
}

// Uses the same key as Awake, so the item is owned when the scene is next loaded.
void ShopEntry::SaveOwned() {
  ownedFlag = 1;
  world().prefs().SetInt(gameObject().name(), ownedFlag);
}

SG_REGISTER_COMPONENT(ShopEntry)

}  // namespace game
