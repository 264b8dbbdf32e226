/*
 * Carries a meter from level to level and offers a plane or a gun when it is full. Start reads the
 * saved state and calls AddShare, which lets AssignReward pick the item, then animates the fill
 * and ends in Complete. Complete saves the new fill or, at 1 or more, opens the offer and resets
 * the meter. A claim asks for a rewarded ad whose result reaches GrantPlane or GrantGun; Decline
 * closes the offer. rewardKind links these steps: until Complete it is the kind being filled
 * toward (0 plane, 1 gun), afterwards the kind of the next meter.
 */
#include "economy/unlock_meter.h"

#include <cmath>

#include "economy/reward_celebration.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "services/ad_manager.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "shop/gun_shop.h"
#include "shop/shop_entry.h"
#include "shop/shop_stage.h"
#include "shop/plane_shop.h"

namespace game {

void UnlockMeter::Reflect(sg::TypeBuilder<UnlockMeter>& r) {
  // A negative share would make the meter run backwards.
  r.Field("sharePerLevel", &UnlockMeter::sharePerLevel).Min(0);
  r.Field("fillImage", &UnlockMeter::fillImage);
  r.Field("percentText", &UnlockMeter::percentText);
  r.Field("planeNames", &UnlockMeter::planeNames);
  r.Field("gunNames", &UnlockMeter::gunNames);
  r.Field("planeEntries", &UnlockMeter::planeEntries);
  r.Field("planeShop", &UnlockMeter::planeShop);
  r.Field("gunShop", &UnlockMeter::gunShop);
  r.Field("interface", &UnlockMeter::interface);
  r.Field("offerPanel", &UnlockMeter::offerPanel);
  r.Field("rewardNameText", &UnlockMeter::rewardNameText);
  r.Field("newItemText", &UnlockMeter::newItemText);
  r.Field("itemImage", &UnlockMeter::itemImage);
  r.Field("itemNameText", &UnlockMeter::itemNameText);
  r.Field("planeSprite", &UnlockMeter::planeSprite);
  r.Field("gunSprite", &UnlockMeter::gunSprite);
  r.Field("planeColors", &UnlockMeter::planeColors);
  r.Field("gunColors", &UnlockMeter::gunColors);
  r.Field("savedFill", &UnlockMeter::savedFill);
  r.Field("firstCompleted", &UnlockMeter::firstCompleted);
  r.Field("planeCursor", &UnlockMeter::planeCursor);
  r.Field("rewardKind", &UnlockMeter::rewardKind);
  r.Field("metersCompleted", &UnlockMeter::metersCompleted);
  r.Field("offeredPlane", &UnlockMeter::offeredPlane);
  r.Field("rewardKindName", &UnlockMeter::rewardKindName);
  r.Method("ClaimWithAd", &UnlockMeter::ClaimWithAd);
  r.Method("ClaimPlaneWithAd", &UnlockMeter::ClaimPlaneWithAd);
  r.Method("ClaimGunWithAd", &UnlockMeter::ClaimGunWithAd);
  r.Method("GrantPlane", &UnlockMeter::GrantPlane);
  r.Method("GrantGun", &UnlockMeter::GrantGun);
  r.Method("Decline", &UnlockMeter::Decline);
}

float UnlockMeter::ShareFor(int completed, float firstDone, float designerShare) {
  // The order of the tests matters. With firstDone 1, completed 1 gives kLaterShare, 3 gives the
  // designer's share and 4 gives kFifthShare. Before the first completion, with completed 0, the
  // designer's share applies as well.
  if (completed == 4) return kFifthShare;
  if (completed != 3 && firstDone == 1) return kLaterShare;
  return designerShare;
}

// Progress of 0.6 passes in any mission; 1 or more passes only when the mission number is not a
// multiple of kHeldMission.
bool UnlockMeter::MayComplete(float progress, int mission) { return progress < 1 || mission % kHeldMission != 0; }

void UnlockMeter::ReadSaved() {
  sg::Prefs& prefs = world().prefs();
  savedFill = keys::ReadFloat(prefs, keys::rewardLoadFillerPref);
  firstCompleted = static_cast<float>(prefs.GetInt(keys::rewradFirstLoad.name, keys::rewradFirstLoad.def));
  // The clamp bounds the stored cursor before AssignReward passes it to the shop.
  planeCursor = prefs.GetIntClamped(keys::planeUnlockNoPref.name, keys::planeUnlockNoPref.def,
                                          -keys::planeUnlockReach, keys::planeUnlockReach);
  rewardKind = prefs.GetInt(keys::isPlaneReward.name, keys::isPlaneReward.def);
  // Kept below the largest int, so the +1 of a completed meter cannot overflow.
  metersCompleted = keys::ReadCount(prefs, keys::rewardUnlockedNo);
}

void UnlockMeter::Start() {
  if (!planeShop) planeShop = PlaneShop::Instance;
  if (!gunShop) gunShop = GunShop::Instance;
  ReadSaved();
  // ShareFor needs the counts that ReadSaved has just loaded, and AddShare needs the result, so
  // the three calls must keep this order.
  sharePerLevel = ShareFor(metersCompleted, firstCompleted, sharePerLevel);
  LevelInterface* ui = interface ? interface.get() : LevelInterface::Instance.get();
  // A level won before and replayed fills nothing.
  if (ui && ui->levelWonBefore()) {
    RemoveMeter();
    return;
  }
  AddShare();
}

void UnlockMeter::Update() {
  if (showingPercent) ShowPercent();
}

// Without an image progress_ stands in: AddShare sets it to the old fill and the delayed step to
// the new one.
float UnlockMeter::fill() const { return fillImage ? fillImage->fillAmount() : progress_; }

void UnlockMeter::ShowPercent() {
  // The cast drops the fraction: a fill of 0.456 shows as 45%.
  if (percentText) percentText->SetText(std::to_string(static_cast<int>(fill() * 100)) + "% UNLOCKED");
}

void UnlockMeter::RemoveMeter() {
  showingPercent = false;
  world().Destroy(&gameObject());
}

void UnlockMeter::AddShare() {
  showingPercent = true;
  // The image starts from the old fill, while savedFill is raised to the target below. That raise
  // is in memory only until Complete writes it, so each early return here leaves the stored fill
  // unchanged.
  if (fillImage) fillImage->SetFillAmount(savedFill);
  progress_ = savedFill;
  savedFill += sharePerLevel;
  // On false AssignReward has already removed the meter, so no fill may be started.
  if (!AssignReward()) return;
  LevelInterface* ui = interface ? interface.get() : LevelInterface::Instance.get();
  // Missions count one higher than level numbers: levelNumber 4 is mission 5.
  const int mission = (ui ? ui->levelNumber : world().prefs().GetInt(keys::levelNoPref.name, keys::levelNoPref.def)) + 1;
  // A meter that would complete in a fifth mission keeps its old fill and saves nothing.
  if (!MayComplete(savedFill, mission)) return;
  const float to = savedFill;
  sg::Ref<UnlockMeter> self(this);
  // The meter may be removed during the delay or the tween, so both callbacks go through a Ref and
  // test it.
  world().After(kFillDelay, [self, to] {
    if (!self) return;
    sg::Image* img = self->fillImage.get();
    if (!img) {
      self->progress_ = to;
      self->Complete();
      return;
    }
    sg::Tweens::Of(self->world())
        .To<float>(*img, [img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, to, kFillSeconds)
        .OnComplete([self] { if (self) self->Complete(); });
  }, this);
}

bool UnlockMeter::AssignReward() {
  sg::Prefs& prefs = world().prefs();
  if (rewardKind == 0) {
    if (planeShop && !planeShop->unownedPlanes.empty()) {
      // Complete moves the cursor on with every finished plane meter, so a declined plane advances
      // it too.
      offeredPlane = planeShop->PlaneAtPosition(planeCursor);
      if (planeShop->stage) {
        planeShop->stage->ShowModel(offeredPlane, true);
        planeShop->stage->HideOverlays();
      }
      if (offeredPlane >= 0 && offeredPlane < static_cast<int>(planeNames.size())) {
        const std::string& name = planeNames[static_cast<std::size_t>(offeredPlane)];
        if (rewardNameText) rewardNameText->SetText(name);
        ShowItem(name, planeSprite, planeColors, offeredPlane);
      }
      return true;
    }
    // With no plane left to win, the saved kind switches to guns for the next meter and this one
    // goes. The stored fill is not touched, so the next meter starts from it.
    rewardKind = 1;
    prefs.SetInt(keys::isPlaneReward.name, rewardKind);
    RemoveMeter();
    return false;
  }
  if (gunShop && gunShop->gunsLeft() > 0) {
    gunShop->ChooseMeterGun(false);
    if (gunShop->stage) gunShop->stage->HideOverlays();
    const int gun = gunShop->rewardGun;
    if (gun >= 0 && gun < static_cast<int>(gunNames.size())) {
      const std::string& name = gunNames[static_cast<std::size_t>(gun)];
      if (rewardNameText) rewardNameText->SetText(name);
      ShowItem(name, gunSprite, gunColors, gun);
    }
    return true;
  }
  // The same switch in the other direction: the next meter tries planes.
  rewardKind = 0;
  prefs.SetInt(keys::isPlaneReward.name, rewardKind);
  RemoveMeter();
  return false;
}

void UnlockMeter::ShowItem(const std::string& name, const std::string& sprite, const std::vector<sg::Color>& colors,
                            int item) {
  if (itemNameText) itemNameText->SetText(name);
  if (!itemImage) return;
  itemImage->SetSprite(sprite);
  // An item without a colour of its own keeps the tint the image already has.
  if (item >= 0 && item < static_cast<int>(colors.size())) itemImage->color = colors[static_cast<std::size_t>(item)];
}

void UnlockMeter::Complete() {
  showingPercent = false;
  sg::Prefs& prefs = world().prefs();
  // A completed meter moves the meter, its reward kind and the counts at once.
  sg::Prefs::Transaction saving(prefs);
  float progress = savedFill;
  // An overshoot is not carried over: 0.8 plus a share of 0.25 gives 1.05, and the meter restarts
  // at 0.
  if (progress >= 1) {
    if (firstCompleted == 0) {
      firstCompleted = 1;
      prefs.SetInt(keys::rewradFirstLoad.name, 1);
    }
    // rewardKind turns over to the kind of the next meter, while rewardKindName records what was
    // just won. The gun is chosen and the plane badge set from the old kind, so the branch must be
    // taken before the flip.
    if (rewardKind == 1) {
      if (gunShop) gunShop->ChooseMeterGun(true);
      if (newItemText) newItemText->SetText("NEW GUN");
      rewardKind = 0;
      rewardKindName = "Gun";
    } else {
      rewardKind = 1;
      rewardKindName = "Plane";
      if (newItemText) newItemText->SetText("NEW JET");
      if (planeShop) planeShop->SetBadge(true, offeredPlane);
      ++planeCursor;
      prefs.SetInt(keys::planeUnlockNoPref.name, planeCursor);
    }
    if (offerPanel) offerPanel->SetActive(true);
    prefs.SetInt(keys::isPlaneReward.name, rewardKind);
    progress = 0;
    ++metersCompleted;
    prefs.SetInt(keys::rewardUnlockedNo.name, metersCompleted);
    completed_ = true;
  }
  savedFill = progress;
  prefs.SetFloat(keys::rewardLoadFillerPref.name, savedFill);
  // Update no longer writes the text once showingPercent is off, so the final fill is written
  // here.
  ShowPercent();
}

// Claim and decline --------------------------------------------------------------------------------

void UnlockMeter::ClaimWithAd() {
  // Complete has already flipped rewardKind, so 1 stands for a plane here, the reverse of its
  // meaning in AssignReward.
  if (rewardKind == 1) ClaimPlaneWithAd();
  else ClaimGunWithAd();
}

// The claim's rewarded ad: "RVReward" followed directly by the kind of reward.
void UnlockMeter::RequestClaim(void (UnlockMeter::*grant)(bool)) {
  // Without an ad manager nothing happens and the offer stays open.
  AdManager* ads = AdManager::Instance.get();
  if (!ads) return;
  sg::Ref<UnlockMeter> self(this);
  // A plane claim asks for "RVRewardPlane". The result may arrive after Decline has removed the
  // meter; the Ref then tests false and the result is dropped.
  ads->ShowRewarded("RVReward" + rewardKindName, [self, grant](bool ok) {
    if (self) (self.get()->*grant)(ok);
  });
}

void UnlockMeter::ClaimPlaneWithAd() { RequestClaim(&UnlockMeter::GrantPlane); }
void UnlockMeter::ClaimGunWithAd() { RequestClaim(&UnlockMeter::GrantGun); }

void UnlockMeter::GrantPlane(bool success) {
  // A failed ad changes nothing, so the offer stays open and can be claimed again.
  if (!success) return;
  sg::Prefs& prefs = world().prefs();
  sg::Prefs::Transaction saving(prefs);  // the plane, its shop marks and the meter's kind
  if (planeShop) {
    if (ShopEntry* item = PlaneEntry(offeredPlane)) {
      // GrantEntry is not handed the entry, so currentEntry has to be set before the call.
      planeShop->currentEntry = item;
      planeShop->GrantEntry(true);
    }
    if (RewardCelebration* panel = Celebration(planeShop->celebration)) {
      panel->gameObject().SetActive(true);
      panel->RewardCollected(kCelebrationSeconds);
    }
    planeShop->SetBadge(true, -1);
    if (planeShop->stage && planeShop->stage->base) planeShop->stage->base->SetActive(false);
  }
  if (LevelInterface* ui = interface ? interface.get() : LevelInterface::Instance.get()) ui->skipAds = true;
  // Complete left the kind at guns. With none left it goes back to planes; otherwise the next
  // meter would only switch the kind in AssignReward and remove itself, filling nothing.
  if (!gunShop || gunShop->gunsLeft() == 0) {
    rewardKind = 0;
    prefs.SetInt(keys::isPlaneReward.name, rewardKind);
  }
  RemoveMeter();
}

void UnlockMeter::GrantGun(bool success) {
  if (!success) return;
  sg::Prefs& prefs = world().prefs();
  sg::Prefs::Transaction saving(prefs);  // the gun, its shop marks and the meter's kind
  if (gunShop) {
    gunShop->GrantRewardGun();
    if (RewardCelebration* panel = Celebration(gunShop->celebration)) {
      panel->gameObject().SetActive(true);
      panel->RewardCollected(kCelebrationSeconds);
    }
  }
  if (LevelInterface* ui = interface ? interface.get() : LevelInterface::Instance.get()) ui->skipAds = true;
  // The mirror of GrantPlane: Complete left the kind at planes, so with none unowned it returns to
  // guns.
  if (!planeShop || planeShop->unownedPlanes.empty()) {
    rewardKind = 1;
    prefs.SetInt(keys::isPlaneReward.name, rewardKind);
  }
  RemoveMeter();
}

ShopEntry* UnlockMeter::PlaneEntry(int plane) const {
  // A list with entries is final: a number outside it, or an empty link in it, gives null without
  // a search of the scene. In the search, a set planeShop limits the match to its own entries.
  if (!planeEntries.empty())
    return plane >= 0 && plane < static_cast<int>(planeEntries.size()) ? planeEntries[static_cast<std::size_t>(plane)].get()
                                                                         : nullptr;
  for (ShopEntry* item : world().FindObjectsOfType<ShopEntry>(true))
    if (item->isPlane && item->number == plane && (!planeShop || item->planeShop == planeShop.get())) return item;
  return nullptr;
}

RewardCelebration* UnlockMeter::Celebration(const sg::Ref<RewardCelebration>& shops) const {
  // The shop's own panel comes first; the one on the offer panel is only a fallback, and the
  // result can still be null.
  if (shops) return shops.get();
  return offerPanel ? offerPanel->GetComponent<RewardCelebration>() : nullptr;
}

void UnlockMeter::Decline() {
  // Nothing is saved here, because Complete has already stored the reset fill and the next kind.
  // The declined item is not granted, and the next meter starts from 0.
  if (offerPanel) offerPanel->SetActive(false);
  RemoveMeter();
}

SG_REGISTER_COMPONENT(UnlockMeter)

}  // namespace game
