/*
 * Carries a shop entry through refresh, press, purchase and unlock, keeping its widgets, its shop
 * and the 3D stage in step. Awake reads the saved ownership; a tab refresh then presses the entry
 * matching the shop's saved choice, so refresh and tap share one path, Press. Press sends an owned
 * entry to SetItem and any other to SetPriceValue, which may make it the shop's currentShopItem.
 * BuyItem takes the coins and calls Unlock, which can also run alone. Guns work through gsM,
 * planes and skins through sM.
 */
#include "shop/shop_items.h"

#include "platform/field_traits.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "services/plugin_script.h"
#include "services/rv_impress_caller.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "shop/gunshopmanager.h"
#include "shop/shop_obj.h"
#include "shop/shop_support.h"
#include "shop/shopmanager.h"

namespace game {

using shop::Show;

void shopItems::Reflect(sg::TypeBuilder<shopItems>& r) {
  r.Field("isJet", &shopItems::isJet);
  r.Field("isGun", &shopItems::isGun);
  r.Field("skinSelectNo", &shopItems::skinSelectNo).Range(0, 1);
  r.Field("sI", &shopItems::sI).Min(0);
  r.Field("Money", &shopItems::Money).Min(0);
  r.Field("UnlocklevelNo", &shopItems::UnlocklevelNo).Min(0);
  r.Field("isUnlocked", &shopItems::isUnlocked);
  r.Field("itemNameText", &shopItems::itemNameText);
  r.Field("itemName", &shopItems::itemName);
  r.Field("rvLoction", &shopItems::rvLoction);
  r.Field("ActiveObj", &shopItems::ActiveObj);
  r.Field("deactiveObj", &shopItems::deactiveObj);
  r.Field("BroughtObj", &shopItems::BroughtObj);
  r.Field("lockObj", &shopItems::lockObj);
  r.Field("ButtonObj", &shopItems::ButtonObj);
  r.Field("MoneyBuyButton", &shopItems::MoneyBuyButton);
  r.Field("BuyButtonPriceText", &shopItems::BuyButtonPriceText);
  r.Field("LockedLevelObj", &shopItems::LockedLevelObj);
  r.Field("LockedLevelText", &shopItems::LockedLevelText);
  r.Field("SelectedImg", &shopItems::SelectedImg);
  r.Field("Indicator", &shopItems::Indicator);
  r.Field("sM", &shopItems::sM);
  r.Field("gsM", &shopItems::gsM);
  r.Field("UI", &shopItems::UI);
  r.Field("sO", &shopItems::sO);
  r.Field("rVI", &shopItems::rVI);
  r.Field("skinunlockedNo", &shopItems::skinunlockedNo);
  r.Method("StarTFunction", &shopItems::StarTFunction);
  r.Method("OnCall", &shopItems::OnCall);
  r.Method("OnButtonPress", &shopItems::OnButtonPress);
  r.Method("StartButtonPress", &shopItems::StartButtonPress);
  r.Method("SetPriceValue", &shopItems::SetPriceValue);
  r.Method("SetItem", &shopItems::SetItem);
  r.Method("BuyItem", &shopItems::BuyItem);
  r.Method("Unlock", &shopItems::Unlock);
  r.Validate([](shopItems& s, sg::Validator& v) {
    // With both flags set, Press would treat the entry as a gun, since it tests isGun first, and
    // SetItem as a plane.
    if (s.isJet && s.isGun) v.Error("isGun", "an entry is a plane or a gun, not both");
  });
}

// isUnlocked makes an entry owned without saving anything. Owned planes and guns leave their
// shop's list here, while an epic skin not owned joins its list, from which Unlock later removes
// it.
void shopItems::Awake() {
  skinunlockedNo = world().prefs().GetInt(gameObject().name(), keys::ownedDefault);
  if (skinunlockedNo == 1 || isUnlocked) {
    skinunlockedNo = 1;
    ActiveItem();
    if (isJet && sM) shop::Remove(sM->availableJets, this);
    if (isGun && gsM) shop::Remove(gsM->AvailableShopItem, this);
  } else if (isEpicSkin() && sM) {
    sM->epicSkinsShopNew.push_back(this);
  }
}

// Tab refresh ------------------------------------------------------------------------------------

void shopItems::StarTFunction() {
  // Both numbers are zero-based: with UnlocklevelNo 4 the lock goes from level number 4 on, which
  // the label calls level 5.
  if (shop::LevelNo(world(), UI) >= UnlocklevelNo) {
    Show(lockObj, false);
    Show(ActiveObj, true);
  }
  if (isGun) {
    if (gsM && gsM->gunNoPref == sI) {
      gsM->currentGunSelectedObj = SelectedImg;
      Show(SelectedImg, true);
      OnButtonPress();
    }
  } else if (isJet) {
    if (sM && !IngameUI::flags(world()).openShop) {
      // At -1 the saved plane is used. With planeNoPref 2 and a last press on plane 5, the refresh
      // stays on 5.
      int shown = sM->shopClickedNo == -1 ? sM->planeNoPref : sM->shopClickedNo;
      if (sI == shown) {
        sM->currentJetSelectedObj = SelectedImg;
        Show(SelectedImg, true);
        OnButtonPress();
      }
    }
  } else if (sM) {
    if (skinSelectNo != sM->planeSkinSelectNoPref) {
      Show(ButtonObj, false);
      Show(SelectedImg, false);
    } else if (sI == (isEpicSkin() ? sM->planeEpicSkinNoPref : sM->planeCommonSkinNoPref)) {
      OnButtonPress();
    }
  }
  // Done after the press, since pressing a marked entry that is not owned clears the mark. A
  // cleared mark is -1, and entry numbers start at 0.
  if (HasBadge() && BadgeIndex() == sI) Show(Indicator, true);
}

// The entry's own stage wins over that of its shop. The result is null when neither is set, so
// callers test it.
shopObj* shopItems::Stage() const {
  if (sO) return sO.get();
  if (isGun) return gsM ? gsM->sO.get() : nullptr;
  return sM ? sM->sO.get() : nullptr;
}

bool shopItems::HasBadge() const { return isGun || isJet || isEpicSkin(); }

int shopItems::BadgeIndex() const {
  if (isGun) return gsM ? gsM->gunShopindiPref : -1;
  if (!sM) return -1;
  return isJet ? sM->planeShopindiPref : sM->skinShopindiPref;
}

void shopItems::ClearBadge() {
  if (isGun) {
    if (!gsM) return;
    gsM->SetGunIndiPref(-1);
    gsM->TurnOffIndicator();
  } else {
    if (!sM) return;
    sM->SetIndiPref(isJet, -1);
    sM->TurnOffIndicator();
  }
  Show(Indicator, false);
}

// Press ----------------------------------------------------------------------------------------

void shopItems::OnButtonPress() { Press(false); }
void shopItems::StartButtonPress() { Press(true); }

// The buy buttons shown belong to the entry pressed last: every other entry of the same shop
// hides its own, so a button left from an earlier press can never buy that earlier entry.
void shopItems::HideOtherButtons() {
  for (shopItems* other : world().FindObjectsOfType<shopItems>(true)) {
    if (other == this) continue;
    // Planes and skins with the same sM count as one shop because they share its currentShopItem,
    // so pressing a plane hides the buttons of skins too.
    if (isGun ? (!other->isGun || other->gsM.get() != gsM.get()) : (other->isGun || other->sM.get() != sM.get())) continue;
    Show(other->ButtonObj, false);
  }
}

// Resets the shop's current entry whichever one it holds, leaving the buy buttons nothing to act
// on.
void shopItems::ForgetAsCurrent() {
  sg::Ref<shopItems>* current = isGun ? (gsM ? &gsM->currentShopItem : nullptr) : (sM ? &sM->currentShopItem : nullptr);
  if (current) current->reset();
}

// The stage shows the entry whether owned or not, but only an owned one goes through SetItem, so
// pressing any other is just a preview. A press with isStart set neither reports an impression nor
// clears the new mark.
void shopItems::Press(bool isStart) {
  HideOtherButtons();
  if (owned()) {
    // An owned entry has nothing to buy.
    ForgetAsCurrent();
    SetItem();
    Show(ButtonObj, false);
    Show(LockedLevelObj, false);
    if (shopObj* stage = Stage()) stage->UnlockMethod();
  } else {
    SetPriceValue(isStart);
    if (shopObj* stage = Stage()) stage->LockMethod();
    // Every non-gun entry other than a plane is compared with the skin mark.
    int badge = isGun ? (gsM ? gsM->gunShopindiPref : -1) : !sM ? -1 : isJet ? sM->planeShopindiPref : sM->skinShopindiPref;
    if (!isStart && badge == sI) ClearBadge();
  }
  SetSelectedImg();
  if (shopObj* stage = Stage()) {
    if (isGun) {
      if (gsM) gsM->currentGunSelectedObj = SelectedImg;
      stage->ChangeGun(sI, false);
    } else if (isJet) {
      stage->ChangeJet(sI);
    } else {
      stage->ChangeJetSkin(skinSelectNo, sI);
    }
  }
  shop::PlaySound("tap");
  if (isJet && sM) sM->shopClickedNo = sI;
}

// The shops keep separate marks for guns, planes and skins, so a plane and a skin can be marked
// together. The old mark is hidden first; in the other order, pressing the same entry twice would
// hide its own mark.
void shopItems::SetSelectedImg() {
  sg::Ref<sg::GameObject>* current = nullptr;
  if (isGun) current = gsM ? &gsM->currentGunSelectedObj : nullptr;
  else if (sM) current = isJet ? &sM->currentJetSelectedObj : &sM->currentSkinSelectedObj;
  if (current) {
    Show(*current, false);
    *current = SelectedImg;
  }
  Show(SelectedImg, true);
}

// Price and availability ------------------------------------------------------------------------

void shopItems::SetPriceValue(bool isStart) {
  if (owned()) return;
  if (shop::LevelNo(world(), UI) < UnlocklevelNo) {
    ForgetAsCurrent();
    Show(ButtonObj, false);
    Show(LockedLevelObj, true);
    // The label counts from one: UnlocklevelNo 4 at level number 3 gives "Reach Level 5".
    if (LockedLevelText) LockedLevelText->SetText("Reach Level " + std::to_string(UnlocklevelNo + 1));
    return;
  }
  Show(lockObj, false);
  Show(LockedLevelObj, false);
  Show(ButtonObj, true);
  if (isGun) {
    if (gsM) gsM->currentShopItem = this;
  } else if (sM) {
    sM->currentShopItem = this;
  }
  if (rVI && !isStart) rVI->CallImpression(rvLoction);
  // Planes and guns are never sold for coins.
  if (isJet || isGun) return;
  if (BuyButtonPriceText) BuyButtonPriceText->SetText(std::to_string(Money));
  IngameUI* ui = shop::Ui(UI);
  if (MoneyBuyButton) MoneyBuyButton->interactable = ui && ui->cashPref >= Money;
}

// Select, buy, unlock ------------------------------------------------------------------------------

void shopItems::SetItem() {
  // Makes the shop use this entry and puts it on the stage, but does not save ownership. Unlock
  // calls it before SavePrefs, so owned() can still be false here.
  if (isJet) {
    if (sM) sM->UnlockJet(sI);
    if (shopObj* stage = Stage()) stage->setObj(sI, true);
  } else if (isGun) {
    if (gsM) {
      gsM->UnlockGun(sI);
      gsM->BroughtShopItem = this;
    }
    if (shopObj* stage = Stage()) stage->ChangeGun(sI, false);
  } else {
    if (sM) sM->UnlockJetSkin(skinSelectNo, sI);
    if (shopObj* stage = Stage()) stage->ChangeJetSkin(skinSelectNo, sI);
  }
  Show(SelectedImg, true);
  ActiveItem();
}

void shopItems::ActiveItem() {
  Show(ActiveObj, true);
  Show(BroughtObj, true);
  Show(lockObj, false);
}

void shopItems::BuyItem() {
  IngameUI* ui = shop::Ui(UI);
  // Checked first: the coin button is only interactive when the coins suffice.
  if (!ui || owned() || ui->cashPref < Money) return;
  // It lives until the function returns, so what Unlock writes falls within it as well.
  sg::Prefs::Transaction saving(world().prefs());  // the coins paid and the item, together
  ui->ReduceCash(Money);
  if (pluginScript* ps = pluginScript::Instance.get())
    ps->MoneyTransaction(true, Money, ui->cashPref, gameObject().name() + rvLoction, "NO SHOP");
  Unlock();
}

// Checks neither price, level nor ownership, so the caller must. Each call for a plane lowers the
// saved position once more.
void shopItems::Unlock() {
  sg::Prefs::Transaction saving(world().prefs());  // ownership, selection and the shops' counters
  SetItem();
  SavePrefs();
  Show(ButtonObj, false);
  Show(lockObj, false);
  shop::PlaySound("unlock");
  shopObj* stage = nullptr;
  // The smoke comes from the shop's stage even when sO gives the entry another one; UnlockMethod
  // below goes to the entry's.
  if (isGun) stage = gsM ? gsM->sO.get() : nullptr;
  else stage = sM ? sM->sO.get() : nullptr;
  if (stage && stage->smokePart) stage->smokePart->Play();
  shop::VibrateSuccess();
  if (isJet && sM) shop::Remove(sM->availableJets, this);
  if (isGun && gsM) shop::Remove(gsM->AvailableShopItem, this);
  // An owned epic skin can no longer be drawn as an offer.
  if (isEpicSkin() && sM) shop::Remove(sM->epicSkinsShopNew, this);
  if (shopObj* stage = Stage()) stage->UnlockMethod();
  if (isJet) {
    sg::Prefs& prefs = world().prefs();
    // Clamping before the subtraction keeps an extreme saved value from overflowing. A position of
    // 3, if within reach, is saved as 2.
    const int position = prefs.GetIntClamped(keys::planeUnlockNoPref.name, keys::planeUnlockNoPref.def,
                                             -keys::planeUnlockReach, keys::planeUnlockReach);
    prefs.SetInt(keys::planeUnlockNoPref.name, position - 1);
  } else if (isGun && gsM) {
    gsM->ReduceGunCount();
  }
}

// With rvLoction "_3" a plane gives "Jet_Unlock_3". Common skins share one fixed name and ignore
// the suffix.
std::string shopItems::GetEventName() const {
  if (isJet) return "Jet_Unlock" + rvLoction;
  if (isGun) return "GunShop_Unlock" + rvLoction;
  if (isEpicSkin()) return "Skin_Epic_Unlock" + rvLoction;
  return "Skin_Common_Unlock_Free";
}

void shopItems::SavePrefs() {
  skinunlockedNo = 1;
  world().prefs().SetInt(gameObject().name(), skinunlockedNo);
}

SG_REGISTER_COMPONENT(shopItems)

}  // namespace game
