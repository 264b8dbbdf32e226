/*
 * Adds a share to a saved progress when the win panel's meter starts, and turns a full meter into
 * an offer of a plane or a gun. Start reads the saved state, picks the share and calls AddValue,
 * which has AssignReward choose the item, animates the bar and ends in CompleteMethod, where the
 * new progress is stored. isPlaneReward selects the kind: 0 loads a plane, any other value a gun.
 * CompleteMethod flips it as the offer opens, so the claim methods read it the other way round.
 * Claiming or declining removes the meter.
 */
#include "economy/reward_loader.h"

#include <cmath>

#include "economy/reward_shower.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "services/admanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "shop/gunshopmanager.h"
#include "shop/shop_items.h"
#include "shop/shop_obj.h"
#include "shop/shopmanager.h"

namespace game {

void RewardLoader::Reflect(sg::TypeBuilder<RewardLoader>& r) {
  r.Field("loadVal", &RewardLoader::loadVal).Min(0);
  r.Field("Filler", &RewardLoader::Filler);
  r.Field("percentText", &RewardLoader::percentText);
  r.Field("planeName", &RewardLoader::planeName);
  r.Field("gunName", &RewardLoader::gunName);
  r.Field("planeShopItems", &RewardLoader::planeShopItems);
  r.Field("sM", &RewardLoader::sM);
  r.Field("gsM", &RewardLoader::gsM);
  r.Field("UI", &RewardLoader::UI);
  r.Field("UnlockPanel", &RewardLoader::UnlockPanel);
  r.Field("UnlockRewardText", &RewardLoader::UnlockRewardText);
  r.Field("newItemText", &RewardLoader::newItemText);
  r.Field("itemImg", &RewardLoader::itemImg);
  r.Field("itemNameText", &RewardLoader::itemNameText);
  r.Field("planeSprite", &RewardLoader::planeSprite);
  r.Field("gunSprite", &RewardLoader::gunSprite);
  r.Field("planeColor", &RewardLoader::planeColor);
  r.Field("gunColor", &RewardLoader::gunColor);
  r.Field("rewardLoadFillerPref", &RewardLoader::rewardLoadFillerPref);
  r.Field("rewradFirstLoad", &RewardLoader::rewradFirstLoad);
  r.Field("planeUnlockNoPref", &RewardLoader::planeUnlockNoPref);
  r.Field("isPlaneReward", &RewardLoader::isPlaneReward);
  r.Field("rewardUnlockedNo", &RewardLoader::rewardUnlockedNo);
  r.Field("planeRewardNo", &RewardLoader::planeRewardNo);
  r.Field("rewardName", &RewardLoader::rewardName);
  r.Method("RVBuyItems", &RewardLoader::RVBuyItems);
  r.Method("RvBuyPlane", &RewardLoader::RvBuyPlane);
  r.Method("RvBuyGun", &RewardLoader::RvBuyGun);
  r.Method("BuyPlane", &RewardLoader::BuyPlane);
  r.Method("BuyGun", &RewardLoader::BuyGun);
  r.Method("NoThanks", &RewardLoader::NoThanks);
}

// Picks the share from the number of rewards already completed. With a designer share of 0.5, the
// first reward needs two additions; after it the share is 0.25, except that the fourth reward
// (unlocked is 3) uses 0.5 again and the fifth (unlocked is 4) uses 0.2.
float RewardLoader::ShareFor(int unlocked, float firstLoad, float designerShare) {
  if (unlocked == 4) return kFifthShare;
  if (unlocked != 3 && firstLoad == 1) return kLaterShare;
  return designerShare;
}

// Progress below 1 passes in any mission. Progress of 1 is refused in mission 10, since 10 % 5 is
// 0, and accepted in mission 11.
bool RewardLoader::MayComplete(float progress, int mission) { return progress < 1 || mission % kHeldMission != 0; }

void RewardLoader::ReadSaved() {
  sg::Prefs& prefs = world().prefs();
  rewardLoadFillerPref = keys::ReadFloat(prefs, keys::rewardLoadFillerPref);
  rewradFirstLoad = static_cast<float>(prefs.GetInt(keys::rewradFirstLoad.name, keys::rewradFirstLoad.def));
  // The clamp keeps a stored number within planeUnlockReach on both sides of zero before
  // AssignReward passes it to the shop.
  planeUnlockNoPref = prefs.GetIntClamped(keys::planeUnlockNoPref.name, keys::planeUnlockNoPref.def,
                                          -keys::planeUnlockReach, keys::planeUnlockReach);
  isPlaneReward = prefs.GetInt(keys::isPlaneReward.name, keys::isPlaneReward.def);
  // Kept below the largest int, so the +1 of a completed meter cannot overflow.
  rewardUnlockedNo = keys::ReadCount(prefs, keys::rewardUnlockedNo);
}

void RewardLoader::Start() {
  if (!sM) sM = shopmanager::Instance;
  if (!gsM) gsM = gunshopmanager::Instance;
  // Has to come before ShareFor, which depends on two of the values read here.
  ReadSaved();
  // loadVal goes in as the designer's share and comes out as the share for this level.
  loadVal = ShareFor(rewardUnlockedNo, rewradFirstLoad, loadVal);
  IngameUI* ui = UI ? UI.get() : IngameUI::Instance.get();
  // A level won before and replayed fills nothing.
  if (ui && ui->levelWonBefore()) {
    RemoveMeter();
    return;
  }
  AddValue();
}

void RewardLoader::Update() {
  if (canDisplay) ShowPercent();
}

// With no image, progress_ stands in for the bar; it jumps from the old value to the new one
// instead of gliding.
float RewardLoader::fill() const { return Filler ? Filler->fillAmount() : progress_; }

void RewardLoader::ShowPercent() {
  // The cast cuts off the fraction, so 0.999 shows as 99 and the text reaches 100 only with a full
  // bar.
  if (percentText) percentText->SetText(std::to_string(static_cast<int>(fill() * 100)) + "% UNLOCKED");
}

void RewardLoader::RemoveMeter() {
  canDisplay = false;
  world().Destroy(&gameObject());
}

// The bar starts at the saved progress while rewardLoadFillerPref already holds the new sum. That
// sum lives only in memory until CompleteMethod writes it, so each early return below leaves the
// stored progress as it was.
void RewardLoader::AddValue() {
  canDisplay = true;
  if (Filler) Filler->SetFillAmount(rewardLoadFillerPref);
  progress_ = rewardLoadFillerPref;
  rewardLoadFillerPref += loadVal;
  // On false the meter has already asked for its own destruction, and no fill may be started on
  // it.
  if (!AssignReward()) return;
  IngameUI* ui = UI ? UI.get() : IngameUI::Instance.get();
  // Take a saved 0.75 and a share of 0.25. With levelNoPref at 4 the mission is 5, the sum of 1 is
  // held back and 0.75 stays stored; in mission 6 the same sum is formed again and completes.
  const int mission = (ui ? ui->levelNoPref : world().prefs().GetInt(keys::levelNoPref.name, keys::levelNoPref.def)) + 1;
  // A meter that would complete in a fifth mission keeps its old fill and saves nothing.
  if (!MayComplete(rewardLoadFillerPref, mission)) return;
  const float to = rewardLoadFillerPref;
  sg::Ref<RewardLoader> self(this);
  // Both the delay and the tween outlive this call, so each callback tests self before touching
  // the meter.
  world().After(kFillDelay, [self, to] {
    if (!self) return;
    sg::Image* img = self->Filler.get();
    if (!img) {
      self->progress_ = to;
      self->CompleteMethod();
      return;
    }
    sg::Tweens::Of(self->world())
        .To<float>(*img, [img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, to, kFillSeconds)
        .OnComplete([self] { if (self) self->CompleteMethod(); });
  }, this);
}

// Chooses and shows the item the meter is loading. When its kind has run out, the other kind is
// saved for the next meter and this one goes, without adding the level's share.
bool RewardLoader::AssignReward() {
  sg::Prefs& prefs = world().prefs();
  if (isPlaneReward == 0) {
    if (sM && !sM->availableJets.empty()) {
      // The number is kept because CompleteMethod and BuyPlane later act on the same plane that
      // was shown here.
      planeRewardNo = sM->AssignRewardPlane(planeUnlockNoPref);
      if (sM->sO) {
        sM->sO->setObj(planeRewardNo, true);
        sM->sO->SetObjForUI();
      }
      if (planeRewardNo >= 0 && planeRewardNo < static_cast<int>(planeName.size())) {
        const std::string& name = planeName[static_cast<std::size_t>(planeRewardNo)];
        if (UnlockRewardText) UnlockRewardText->SetText(name);
        ShowItem(name, planeSprite, planeColor, planeRewardNo);
      }
      return true;
    }
    isPlaneReward = 1;
    prefs.SetInt(keys::isPlaneReward.name, isPlaneReward);
    RemoveMeter();
    return false;
  }
  if (gsM && gsM->gunsLeft() > 0) {
    // The argument is false while the gun is merely being loaded; CompleteMethod makes the same
    // call with true once the meter is full.
    gsM->SetShopGunReward(false);
    if (gsM->sO) gsM->sO->SetObjForUI();
    const int gun = gsM->currentGunrewardNo;
    if (gun >= 0 && gun < static_cast<int>(gunName.size())) {
      const std::string& name = gunName[static_cast<std::size_t>(gun)];
      if (UnlockRewardText) UnlockRewardText->SetText(name);
      ShowItem(name, gunSprite, gunColor, gun);
    }
    return true;
  }
  isPlaneReward = 0;
  prefs.SetInt(keys::isPlaneReward.name, isPlaneReward);
  RemoveMeter();
  return false;
}

void RewardLoader::ShowItem(const std::string& name, const std::string& sprite, const std::vector<sg::Color>& colors,
                            int no) {
  if (itemNameText) itemNameText->SetText(name);
  if (!itemImg) return;
  itemImg->SetSprite(sprite);
  // An item number beyond the colour list keeps the image's present tint; the sprite and name are
  // set regardless.
  if (no >= 0 && no < static_cast<int>(colors.size())) itemImg->color = colors[static_cast<std::size_t>(no)];
}

// Runs at the end of each fill, not just a full one: a partial fill skips the reward block and
// only stores its progress.
void RewardLoader::CompleteMethod() {
  canDisplay = false;
  sg::Prefs& prefs = world().prefs();
  // A completed meter moves the meter, its reward kind and the counts at once.
  sg::Prefs::Transaction saving(prefs);
  float progress = rewardLoadFillerPref;
  if (progress >= 1) {
    // Set by the first completed meter; from then on ShareFor can return the later share.
    if (rewradFirstLoad == 0) {
      rewradFirstLoad = 1;
      prefs.SetInt(keys::rewradFirstLoad.name, 1);
    }
    // The flag is flipped for the next meter while the present reward is still on offer. After a
    // plane it is therefore 1 and after a gun 0, and RVBuyItems depends on exactly that.
    if (isPlaneReward == 1) {
      if (gsM) gsM->SetShopGunReward(true);
      if (newItemText) newItemText->SetText("NEW GUN");
      isPlaneReward = 0;
      rewardName = "Gun";
    } else {
      isPlaneReward = 1;
      rewardName = "Plane";
      if (newItemText) newItemText->SetText("NEW JET");
      if (sM) sM->SetIndiPref(true, planeRewardNo);
      ++planeUnlockNoPref;
      prefs.SetInt(keys::planeUnlockNoPref.name, planeUnlockNoPref);
    }
    if (UnlockPanel) UnlockPanel->SetActive(true);
    prefs.SetInt(keys::isPlaneReward.name, isPlaneReward);
    // Anything above 1 is dropped: a sum of 1.25 restarts at 0, not at 0.25.
    progress = 0;
    ++rewardUnlockedNo;
    prefs.SetInt(keys::rewardUnlockedNo.name, rewardUnlockedNo);
    completed_ = true;
  }
  rewardLoadFillerPref = progress;
  prefs.SetFloat(keys::rewardLoadFillerPref.name, rewardLoadFillerPref);
  // The text comes from the bar through fill(), so it shows where the fill ended and not the
  // progress just reset to 0.
  ShowPercent();
}

// Claim and decline --------------------------------------------------------------------------------

void RewardLoader::RVBuyItems() {
  // 1 means a plane here, the reverse of AssignReward, because CompleteMethod has already switched
  // the flag to the next kind.
  if (isPlaneReward == 1) RvBuyPlane();
  else RvBuyGun();
}

// The claim's rewarded ad: "RVReward" followed directly by the kind of reward.
void RewardLoader::RequestClaim(void (RewardLoader::*grant)(bool)) {
  // rewardName is set by CompleteMethod, which gives "RVRewardPlane" or "RVRewardGun". The ad's
  // answer may arrive after the meter has gone, so the grant is called only if self still exists.
  admanager* ads = admanager::Instance.get();
  if (!ads) return;
  sg::Ref<RewardLoader> self(this);
  ads->OnRewardButtonClicked("RVReward" + rewardName, [self, grant](bool ok) {
    if (self) (self.get()->*grant)(ok);
  });
}

void RewardLoader::RvBuyPlane() { RequestClaim(&RewardLoader::BuyPlane); }
void RewardLoader::RvBuyGun() { RequestClaim(&RewardLoader::BuyGun); }

void RewardLoader::BuyPlane(bool success) {
  // A failed ad changes nothing and leaves the meter and its offer in place.
  if (!success) return;
  sg::Prefs& prefs = world().prefs();
  sg::Prefs::Transaction saving(prefs);  // the plane, its shop marks and the meter's kind
  if (sM) {
    if (shopItems* item = PlaneItem(planeRewardNo)) {
      sM->currentShopItem = item;
      sM->RewardShopItem(true);
    }
    if (RewardShower* panel = Celebration(sM->rS)) {
      panel->gameObject().SetActive(true);
      panel->RewardCollected(kCelebrationSeconds);
    }
    sM->SetIndiPref(true, -1);
    if (sM->sO && sM->sO->baseObj) sM->sO->baseObj->SetActive(false);
  }
  if (IngameUI* ui = UI ? UI.get() : IngameUI::Instance.get()) ui->skipAds = true;
  // After a plane the flag already points to guns. If none are left it is set back to 0, so the
  // next meter loads a plane at once instead of spending a level on the switch.
  if (!gsM || gsM->gunsLeft() == 0) {
    isPlaneReward = 0;
    prefs.SetInt(keys::isPlaneReward.name, isPlaneReward);
  }
  RemoveMeter();
}

void RewardLoader::BuyGun(bool success) {
  if (!success) return;
  sg::Prefs& prefs = world().prefs();
  sg::Prefs::Transaction saving(prefs);  // the gun, its shop marks and the meter's kind
  if (gsM) {
    gsM->RewardBonusGun();
    if (RewardShower* panel = Celebration(gsM->rS)) {
      panel->gameObject().SetActive(true);
      panel->RewardCollected(kCelebrationSeconds);
    }
  }
  if (IngameUI* ui = UI ? UI.get() : IngameUI::Instance.get()) ui->skipAds = true;
  // The mirror of BuyPlane: the flag is 0 after a gun, and with no jets available it returns to 1
  // so that the next meter loads another gun.
  if (!sM || sM->availableJets.empty()) {
    isPlaneReward = 1;
    prefs.SetInt(keys::isPlaneReward.name, isPlaneReward);
  }
  RemoveMeter();
}

shopItems* RewardLoader::PlaneItem(int plane) const {
  // A filled list is the sole source, and a number outside it yields null without a search. Only
  // an empty list leads to the scene search, which matches jets by number and, when sM is set, by
  // shop.
  if (!planeShopItems.empty())
    return plane >= 0 && plane < static_cast<int>(planeShopItems.size()) ? planeShopItems[static_cast<std::size_t>(plane)].get()
                                                                         : nullptr;
  for (shopItems* item : world().FindObjectsOfType<shopItems>(true))
    if (item->isJet && item->sI == plane && (!sM || item->sM == sM.get())) return item;
  return nullptr;
}

RewardShower* RewardLoader::Celebration(const sg::Ref<RewardShower>& shops) const {
  // The result can be null when neither place has a panel; both callers test it and then skip the
  // celebration.
  if (shops) return shops.get();
  return UnlockPanel ? UnlockPanel->GetComponent<RewardShower>() : nullptr;
}

void RewardLoader::NoThanks() {
  // Nothing needs saving on a refusal: CompleteMethod has already stored the empty progress and
  // the next kind, so the declined item's turn is over.
  if (UnlockPanel) UnlockPanel->SetActive(false);
  RemoveMeter();
}

SG_REGISTER_COMPONENT(RewardLoader)

}  // namespace game
