/*
 * Runs the gun shop's panel, the choice of the player's gun and the guns offered as rewards.
 * ChooseMeterGun and ChooseBonusGun pick a gun and put it in both offeredGun and rewardGun; the
 * grant methods later unlock one of these through Grant. selectedGun, rewardCounter and
 * newGunBadge are loaded from the store in Awake, and their setters write them back. A newGunBadge
 * of -1 means that no gun is marked as new.
 */
#include "shop/gun_shop.h"

#include "economy/reward_celebration.h"
#include "plane/player_plane.h"
#include "plane/gun_turret.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "shop/shop_entry.h"
#include "shop/shop_stage.h"
#include "shop/shop_support.h"

namespace game {

using shop::Show;

void GunShop::Reflect(sg::TypeBuilder<GunShop>& r) {
  r.Field("selectedGun", &GunShop::selectedGun).Min(0);
  r.Field("rewardCounter", &GunShop::rewardCounter);
  r.Field("newGunBadge", &GunShop::newGunBadge);
  r.Field("shopPanel", &GunShop::shopPanel).Required();
  r.Field("gunButton", &GunShop::gunButton);
  r.Field("entries", &GunShop::entries);
  r.Field("unownedGuns", &GunShop::unownedGuns);
  r.Field("stage", &GunShop::stage);
  r.Field("playerPlane", &GunShop::playerPlane);
  r.Field("turret", &GunShop::turret);
  r.Field("interface", &GunShop::interface);
  r.Field("session", &GunShop::session);
  r.Field("celebration", &GunShop::celebration);
  r.Field("gunBadge", &GunShop::gunBadge);
  r.Field("shopBadge", &GunShop::shopBadge);
  r.Field("gunAdButton", &GunShop::gunAdButton);
  r.Field("currentEntry", &GunShop::currentEntry);
  r.Field("offeredGun", &GunShop::offeredGun);
  r.Field("rewardGun", &GunShop::rewardGun);
  r.Field("isAdLevel", &GunShop::isAdLevel);
  r.Method("OpenShop", &GunShop::OpenShop);
  r.Method("CloseShop", &GunShop::CloseShop);
  r.Method("SelectGun", &GunShop::SelectGun);
  r.Method("BuyEntryWithAd", &GunShop::BuyEntryWithAd);
  r.Method("GrantEntry", &GunShop::GrantEntry);
  r.Method("ClaimWinGun", &GunShop::ClaimWinGun);
  r.Method("GrantWinGun", &GunShop::GrantWinGun);
  r.Method("GrantRewardGun", &GunShop::GrantRewardGun);
  r.Method("GrantDefendGun", &GunShop::GrantDefendGun);
  r.Method("ChooseMeterGun", &GunShop::ChooseMeterGun);
  r.Method("MarkBonusGun", &GunShop::MarkBonusGun);
  r.Method("LowerRewardCounter", &GunShop::LowerRewardCounter);
  r.Method("SetBadge", &GunShop::SetBadge);
  r.Method("ShowBadges", &GunShop::ShowBadges);
  r.Method("HideBadges", &GunShop::HideBadges);
  r.Method("StopPlane", &GunShop::StopPlane);
  r.Method("MovePlane", &GunShop::MovePlane);
}

void GunShop::Awake() {
  if (!Instance) Instance = this;
  sg::Prefs& prefs = world().prefs();
  // The values set on the component are the fallbacks for a store that has no entry yet. Loading
  // here lets Start look up the selected entry and the badge.
  selectedGun = prefs.GetInt(keys::gunNoPref, selectedGun);
  rewardCounter = prefs.GetInt(keys::gunSHopNoPref, rewardCounter);
  newGunBadge = prefs.GetInt(keys::gunShopindiPref.name, keys::gunShopindiPref.def);
}

bool GunShop::isDefendLevel() const {
  LevelSession* levelSession = session ? session.get() : LevelSession::Instance.get();
  return levelSession && levelSession->isDefendLevel;
}

void GunShop::Start() {
  Show(shopPanel, false);
  selectedEntry = shop::At(entries, selectedGun);
  ShowBadges();
  // The button is only ever switched on here; on an early level or a defend level it keeps the
  // state it already has.
  if (shop::LevelNumber(world(), interface) > kGunButtonLevel && !isDefendLevel()) Show(gunButton, true);
}

// Empty references are skipped, so the count is right even when the list has not been pruned.
int GunShop::gunsLeft() const {
  int n = 0;
  for (auto& g : unownedGuns)
    if (g) ++n;
  return n;
}

// Panel ------------------------------------------------------------------------------------------

void GunShop::OpenShop() {
  Show(shopPanel, true);
  // CloseShop undoes this with the same coveredMenu_, and StopPlane below with MovePlane. A new
  // step that changes something outside the panel needs its counterpart there.
  shop::CoverMenu(shop::InterfaceOf(interface), coveredMenu_, true);
  if (stage) stage->SwitchGun(selectedGun, false);
  StopPlane();
  Show(selectedGunMark, false);
  if (selectedEntry) selectedEntry->ShowSelectedMark();
  if (stage) stage->ShowUnlocked();
  for (auto& item : entries)
    if (item) item->Refresh();
}

void GunShop::CloseShop() {
  Show(shopPanel, false);
  if (stage) stage->Hide();
  shop::CoverMenu(shop::InterfaceOf(interface), coveredMenu_, false);
  MovePlane();
}

void GunShop::SelectGun(int gun) {
  selectedGun = gun;
  // The field and the store both hold the new gun before the turret sets up its guns again.
  world().prefs().SetInt(keys::gunNoPref, selectedGun);
  if (turret) turret->SetUpGuns(false);
}

void GunShop::BuyEntryWithAd() {
  if (!currentEntry) return;
  // GrantEntry looks at currentEntry when the ad's answer arrives, not when it was asked for, so
  // currentEntry must stay the same in between.
  shop::RequestReward(currentEntry->Placement(), *this, [this](bool ok) { GrantEntry(ok); });
}

void GunShop::GrantEntry(bool isSuccess) {
  if (isSuccess && currentEntry) currentEntry->Unlock();
}

// Rewards ----------------------------------------------------------------------------------------

void GunShop::Grant(int gun) {
  // A number without an entry, or a gun already owned, changes nothing, so a reward can be granted
  // twice without a second Unlock.
  if (ShopEntry* entry = shop::At(entries, gun); entry && !entry->owned()) entry->Unlock();
}

void GunShop::ClaimWinGun() {
  shop::RequestReward("rv_win_GunBuy", *this, [this](bool ok) { GrantWinGun(ok); });
}

void GunShop::GrantWinGun(bool isSuccess) {
  if (!isSuccess) return;
  if (celebration) {
    celebration->gameObject().SetActive(true);
    celebration->RewardCollected(kWinRewardSeconds);
  }
  Grant(offeredGun);
  LevelInterface* ui = shop::InterfaceOf(interface);
  if (ui) ui->skipAds = true;
  // The interface may be gone before the delay ends, so the callback holds a reference it can test
  // instead of a plain pointer.
  sg::Ref<LevelInterface> next(ui);
  // Uses the same length as the celebration, so the next level starts when the celebration's time
  // is up.
  world().After(kWinRewardSeconds, [next] { if (next) next->NextLevel(); }, this);
  SetBadge(-1);
}

void GunShop::GrantRewardGun() {
  Grant(rewardGun);
  if (LevelInterface* ui = shop::InterfaceOf(interface)) ui->skipAds = true;
  SetBadge(-1);
}

void GunShop::GrantDefendGun(float) {
  // The argument is ignored; the gun is given on an ad level alone.
  if (!isAdLevel) return;
  SetBadge(-1);
  Grant(offeredGun);
  // With the button gone the same offer cannot be taken again.
  if (gunAdButton) world().Destroy(gunAdButton.get());
}

// Has two stages. A call with false picks the gun and shows it on the stage; a call with true
// marks that gun as new and moves the counter on. rewardGun must therefore be chosen before the
// call with true.
void GunShop::ChooseMeterGun(bool meterFilled) {
  if (meterFilled) {
    if (stage) stage->ShowUnlocked();
    SetBadge(rewardGun);
    ++rewardCounter;
    world().prefs().SetInt(keys::gunSHopNoPref, rewardCounter);
    return;
  }
  // Must come first: the entries are used below without a null test, and the counter is a position
  // in the pruned list.
  shop::Prune(unownedGuns);
  const int n = static_cast<int>(unownedGuns.size());
  // Unlocks lower the counter, so it can fall below 0; it then names the first gun left.
  const int position = rewardCounter < 0 ? 0 : rewardCounter;
  int gun = rewardCounter;
  // With guns 4, 7 and 9 left, a counter of 1 offers gun 7 and a counter of -1 offers gun 4. A
  // counter of 5 is past the end, so one of the three is drawn at random.
  if (n > 0 && position <= n - 1) gun = unownedGuns[static_cast<std::size_t>(position)]->number;
  else if (n > 0) gun = unownedGuns[static_cast<std::size_t>(world().random().Range(0, n))]->number;
  rewardGun = offeredGun = gun;
  if (stage) stage->SwitchGun(gun, true);
}

int GunShop::ChooseBonusGun() {
  shop::Prune(unownedGuns);
  const int n = static_cast<int>(unownedGuns.size());
  int gun = rewardCounter < 0 ? 0 : rewardCounter;
  if (n > 0 && rewardCounter > n - 1) gun = unownedGuns[static_cast<std::size_t>(world().random().Range(0, n))]->number;
  offeredGun = rewardGun = gun;
  LevelSession* levelSession = session ? session.get() : LevelSession::Instance.get();
  // Without a session the rocket model counts as 0 and 1 is passed; a rocketModel of 2 passes 3.
  if (stage) stage->ShowBonusModels((levelSession ? levelSession->rocketModel : 0) + 1, gun);
  // For the rest of the scene only: the bonus level names the offered gun by it.
  rewardCounter = gun;
  return gun;
}

void GunShop::MarkBonusGun(int gun) { SetBadge(gun); }

// Keeps the counter on the same gun when an earlier one leaves the list: in 4, 7, 9 position 2 is
// gun 9, and once 4 is gone gun 9 is at position 1. There is no lower limit here, because the
// choosers treat a negative counter as 0.
void GunShop::LowerRewardCounter() {
  --rewardCounter;
  world().prefs().SetInt(keys::gunSHopNoPref, rewardCounter);
}

// Badges -----------------------------------------------------------------------------------------

void GunShop::SetBadge(int gun) {
  // Changes the mark and its saved copy but not the icons; ShowBadges and HideBadges bring those
  // into line.
  newGunBadge = gun;
  world().prefs().SetInt(keys::gunShopindiPref.name, gun);
}

void GunShop::ShowBadges() {
  if (newGunBadge == -1) return;
  Show(gunBadge, true);
  Show(shopBadge, true);
}

void GunShop::HideBadges() {
  // Does nothing while a gun is still marked, so call SetBadge(-1) first to make the icons go.
  if (newGunBadge != -1) return;
  Show(shopBadge, false);
  Show(gunBadge, false);
}

void GunShop::StopPlane() {
  // Hides the plane rather than halting it; MovePlane shows it again.
  if (playerPlane) playerPlane->HidePlane();
}

void GunShop::MovePlane() {
  if (playerPlane) playerPlane->ShowPlane();
}

SG_REGISTER_COMPONENT(GunShop)

}  // namespace game
