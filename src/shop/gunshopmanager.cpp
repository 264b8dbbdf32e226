/*
 * Chooses the gun to offer next, unlocks it when a reward succeeds, and opens and closes the shop
 * panel. Awake loads the selected gun, the reward counter and the badge number that the other
 * methods share. SetShopGunReward and SetBonusGunReward leave their choice in shopGno and
 * currentGunrewardNo, and the reward methods later unlock the gun named there, so the choice has
 * to come before the grant. A badge number of -1 means that no offer is waiting.
 */
#include "shop/gunshopmanager.h"

#include "economy/reward_shower.h"
#include "plane/plane_cntrlr.h"
#include "plane/shooter_cntrl.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "shop/shop_items.h"
#include "shop/shop_obj.h"
#include "shop/shop_support.h"

namespace game {

using shop::Show;

void gunshopmanager::Reflect(sg::TypeBuilder<gunshopmanager>& r) {
  r.Field("gunNoPref", &gunshopmanager::gunNoPref).Min(0);
  r.Field("gunSHopNoPref", &gunshopmanager::gunSHopNoPref);
  r.Field("gunShopindiPref", &gunshopmanager::gunShopindiPref);
  r.Field("gunShop", &gunshopmanager::gunShop).Required();
  r.Field("gunButton", &gunshopmanager::gunButton);
  r.Field("AllShopItem", &gunshopmanager::AllShopItem);
  r.Field("AvailableShopItem", &gunshopmanager::AvailableShopItem);
  r.Field("sO", &gunshopmanager::sO);
  r.Field("pC", &gunshopmanager::pC);
  r.Field("sC", &gunshopmanager::sC);
  r.Field("UI", &gunshopmanager::UI);
  r.Field("gM", &gunshopmanager::gM);
  r.Field("rS", &gunshopmanager::rS);
  r.Field("gunIndi", &gunshopmanager::gunIndi);
  r.Field("MainGunshopIndi", &gunshopmanager::MainGunshopIndi);
  r.Field("RvGunBuyButton", &gunshopmanager::RvGunBuyButton);
  r.Field("currentShopItem", &gunshopmanager::currentShopItem);
  r.Field("shopGno", &gunshopmanager::shopGno);
  r.Field("currentGunrewardNo", &gunshopmanager::currentGunrewardNo);
  r.Field("isRvLevel", &gunshopmanager::isRvLevel);
  r.Method("OpenShop", &gunshopmanager::OpenShop);
  r.Method("CloseShop", &gunshopmanager::CloseShop);
  r.Method("UnlockGun", &gunshopmanager::UnlockGun);
  r.Method("BuyRvGunShopItem", &gunshopmanager::BuyRvGunShopItem);
  r.Method("RewardGunShopItem", &gunshopmanager::RewardGunShopItem);
  r.Method("RvWinGunShopItem", &gunshopmanager::RvWinGunShopItem);
  r.Method("GrantShopRweard", &gunshopmanager::GrantShopRweard);
  r.Method("RewardBonusGun", &gunshopmanager::RewardBonusGun);
  r.Method("FreeGunDefendReward", &gunshopmanager::FreeGunDefendReward);
  r.Method("SetShopGunReward", &gunshopmanager::SetShopGunReward);
  r.Method("SaveBonusGun", &gunshopmanager::SaveBonusGun);
  r.Method("ReduceGunCount", &gunshopmanager::ReduceGunCount);
  r.Method("SetGunIndiPref", &gunshopmanager::SetGunIndiPref);
  r.Method("CheckIndicator", &gunshopmanager::CheckIndicator);
  r.Method("TurnOffIndicator", &gunshopmanager::TurnOffIndicator);
  r.Method("StopPlane", &gunshopmanager::StopPlane);
  r.Method("MovePlane", &gunshopmanager::MovePlane);
}

void gunshopmanager::Awake() {
  // The first manager takes the shared slot, and a second one does not replace it.
  if (!Instance) Instance = this;
  sg::Prefs& prefs = world().prefs();
  gunNoPref = prefs.GetInt(keys::gunNoPref, gunNoPref);
  gunSHopNoPref = prefs.GetInt(keys::gunSHopNoPref, gunSHopNoPref);
  // Unlike the two values above, this one falls back to the key's default and ignores the scene's
  // value.
  gunShopindiPref = prefs.GetInt(keys::gunShopindiPref.name, keys::gunShopindiPref.def);
}

bool gunshopmanager::isDefendLevel() const {
  gamemanager* gm = gM ? gM.get() : gamemanager::Instance.get();
  return gm && gm->isDefendgame;
}

void gunshopmanager::Start() {
  Show(gunShop, false);
  BroughtShopItem = shop::At(AllShopItem, gunNoPref);
  CheckIndicator();
  // Level 3 is the first to show the button. It is only turned on here, so on other levels it
  // stays as the scene set it.
  if (shop::LevelNo(world(), UI) > kGunButtonLevel && !isDefendLevel()) Show(gunButton, true);
}

int gunshopmanager::gunsLeft() const {
  int n = 0;
  // Skips empty links without removing them, so the count is right even before the next prune.
  for (auto& g : AvailableShopItem)
    if (g) ++n;
  return n;
}

// Panel ------------------------------------------------------------------------------------------

void gunshopmanager::OpenShop() {
  Show(gunShop, true);
  // CloseShop passes the same coveredMenu_ with false, so the two calls form a pair.
  shop::CoverMenu(shop::Ui(UI), coveredMenu_, true);
  if (sO) sO->ChangeGun(gunNoPref, false);
  StopPlane();
  // The old selection mark goes off before the selected gun sets its own; the other order could
  // hide the mark just set.
  Show(currentGunSelectedObj, false);
  if (BroughtShopItem) BroughtShopItem->SetSelectedImg();
  if (sO) sO->UnlockMethod();
  for (auto& item : AllShopItem)
    if (item) item->StarTFunction();
}

void gunshopmanager::CloseShop() {
  Show(gunShop, false);
  if (sO) sO->CloseContainer();
  shop::CoverMenu(shop::Ui(UI), coveredMenu_, false);
  MovePlane();
}

// Makes the gun the selected one and saves it. The number is stored before SetGuns runs, so the
// shooter can't find the old one here.
void gunshopmanager::UnlockGun(int gunNo) {
  gunNoPref = gunNo;
  world().prefs().SetInt(keys::gunNoPref, gunNoPref);
  if (sC) sC->SetGuns(false);
}

void gunshopmanager::BuyRvGunShopItem() {
  if (!currentShopItem) return;
  shop::RequestReward(currentShopItem->GetEventName(), *this, [this](bool ok) { RewardGunShopItem(ok); });
}

void gunshopmanager::RewardGunShopItem(bool isSuccess) {
  // The item is tested again because it may have gone between the request and its answer.
  if (isSuccess && currentShopItem) currentShopItem->Unlock();
}

// Rewards ----------------------------------------------------------------------------------------

void gunshopmanager::Grant(int gunNo) {
  // A missing or already owned gun is skipped, so a repeated grant does not unlock it, and lower
  // the reward counter, twice.
  if (shopItems* gun = shop::At(AllShopItem, gunNo); gun && !gun->owned()) gun->Unlock();
}

void gunshopmanager::RvWinGunShopItem() {
  shop::RequestReward("rv_win_GunBuy", *this, [this](bool ok) { GrantShopRweard(ok); });
}

void gunshopmanager::GrantShopRweard(bool isSuccess) {
  if (!isSuccess) return;
  if (rS) {
    rS->gameObject().SetActive(true);
    rS->RewardCollected(kWinRewardSeconds);
  }
  // The gun is unlocked at once; only the move to the next level waits for the two seconds given
  // to the reward display.
  Grant(shopGno);
  IngameUI* ui = shop::Ui(UI);
  if (ui) ui->skipAds = true;
  // Held as a Ref and tested in the callback, since the UI may be gone when the delay ends.
  sg::Ref<IngameUI> next(ui);
  world().After(kWinRewardSeconds, [next] { if (next) next->NextLevel(); }, this);
  SetGunIndiPref(-1);
}

// Unlocks the offered gun and clears the badge like the win reward, but leaves the level change to
// the caller.
void gunshopmanager::RewardBonusGun() {
  Grant(currentGunrewardNo);
  if (IngameUI* ui = shop::Ui(UI)) ui->skipAds = true;
  SetGunIndiPref(-1);
}

void gunshopmanager::FreeGunDefendReward(float) {
  // Without isRvLevel nothing changes, the badge included. The argument is not used.
  if (!isRvLevel) return;
  SetGunIndiPref(-1);
  Grant(shopGno);
  // The button goes for good, so the same offer cannot be taken from it again.
  if (RvGunBuyButton) world().Destroy(RvGunBuyButton.get());
}

// Called with false, it picks a gun and shows it; called with true, it completes that offer, so
// the false call has to come first. Completing puts the picked gun on the badge and raises the
// counter for the next pick.
void gunshopmanager::SetShopGunReward(bool IsFilled) {
  if (IsFilled) {
    if (sO) sO->UnlockMethod();
    SetGunIndiPref(currentGunrewardNo);
    ++gunSHopNoPref;
    world().prefs().SetInt(keys::gunSHopNoPref, gunSHopNoPref);
    return;
  }
  // Empty links have to go first, because the counter is used as a position in this list.
  shop::Prune(AvailableShopItem);
  const int n = static_cast<int>(AvailableShopItem.size());
  // Unlocks lower the counter, so it can fall below 0; it then names the first gun left.
  const int position = gunSHopNoPref < 0 ? 0 : gunSHopNoPref;
  // With guns 3, 5 and 6 left, counter 1 gives gun 5, while counter 4 is past the end and draws
  // one of the three at random. With none left, the counter itself stays as the number.
  int gun = gunSHopNoPref;
  if (n > 0 && position <= n - 1) gun = AvailableShopItem[static_cast<std::size_t>(position)]->sI;
  else if (n > 0) gun = AvailableShopItem[static_cast<std::size_t>(world().random().Range(0, n))]->sI;
  currentGunrewardNo = shopGno = gun;
  if (sO) sO->ChangeGun(gun, true);
}

int gunshopmanager::SetBonusGunReward() {
  shop::Prune(AvailableShopItem);
  const int n = static_cast<int>(AvailableShopItem.size());
  // Here the counter is the gun number itself, not a position. With guns 1 to 4 left, counter 2
  // gives gun 2, while counter 4 is above n - 1 = 3 and draws one of the four at random.
  int gun = gunSHopNoPref < 0 ? 0 : gunSHopNoPref;
  if (n > 0 && gunSHopNoPref > n - 1) gun = AvailableShopItem[static_cast<std::size_t>(world().random().Range(0, n))]->sI;
  shopGno = currentGunrewardNo = gun;
  gamemanager* gm = gM ? gM.get() : gamemanager::Instance.get();
  if (sO) sO->SetBonusObj((gm ? gm->rocketNoPref : 0) + 1, gun);
  // For the rest of the scene only: the bonus level names the offered gun by it.
  gunSHopNoPref = gun;
  return gun;
}

// Saving the number lets CheckIndicator show the badge when a later scene starts.
void gunshopmanager::SaveBonusGun(int gNo) { SetGunIndiPref(gNo); }

void gunshopmanager::ReduceGunCount() {
  // There is no lower limit: both choosers treat a negative counter as 0.
  --gunSHopNoPref;
  world().prefs().SetInt(keys::gunSHopNoPref, gunSHopNoPref);
}

// Badges -----------------------------------------------------------------------------------------

void gunshopmanager::SetGunIndiPref(int no) {
  gunShopindiPref = no;
  world().prefs().SetInt(keys::gunShopindiPref.name, no);
}

// Only ever shows the badges; hiding them is left to TurnOffIndicator.
void gunshopmanager::CheckIndicator() {
  if (gunShopindiPref == -1) return;
  Show(gunIndi, true);
  Show(MainGunshopIndi, true);
}

void gunshopmanager::TurnOffIndicator() {
  // While an offer is waiting the badges stay up, so the number has to be set to -1 before this
  // call.
  if (gunShopindiPref != -1) return;
  Show(MainGunshopIndi, false);
  Show(gunIndi, false);
}

void gunshopmanager::StopPlane() {
  if (pC) pC->OffPlane();
}

void gunshopmanager::MovePlane() {
  if (pC) pC->OnPlane();
}

SG_REGISTER_COMPONENT(gunshopmanager)

}  // namespace game
