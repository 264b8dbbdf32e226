/*
 * Drives a meter whose image empties as progress grows: a fill of 1 reads as 0 %, a fill of 0 as
 * 100 %. Start chooses one mode from the flags, testing the closing fill first, then the rocket
 * reward, then a plane level, and otherwise hides the meter. A plane level with a plane to unlock
 * runs ShowPlaneToUnlock, FillPlane and, when the tween ends, CheckUnlock, which shows the offer
 * or just the buttons. Rocket progress moves only through FillRocket, which stores it in the
 * preferences. While showingPercent is set, Update copies the image's fill into the percent text.
 */
#include "economy/reward_fill_meter.h"

#include <cmath>

#include "plane/air_wave_manager.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "services/ad_manager.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "shop/gun_shop.h"
#include "shop/shop_entry.h"
#include "shop/shop_stage.h"
#include "shop/shop_support.h"
#include "shop/plane_shop.h"

namespace game {

using shop::Show;

void RewardFillMeter::Reflect(sg::TypeBuilder<RewardFillMeter>& r) {
  r.Field("rocketFillTotal", &RewardFillMeter::rocketFillTotal);
  r.Field("rocketFillAmount", &RewardFillMeter::rocketFillAmount);
  r.Field("isPlaneLevel", &RewardFillMeter::isPlaneLevel);
  r.Field("isRocketReward", &RewardFillMeter::isRocketReward);
  r.Field("isClosingFill", &RewardFillMeter::isClosingFill);
  r.Field("planeFillPercent", &RewardFillMeter::planeFillPercent).Range(0, 100);
  r.Field("allPlanesDone", &RewardFillMeter::allPlanesDone);
  r.Field("fillImage", &RewardFillMeter::fillImage);
  r.Field("percentText", &RewardFillMeter::percentText);
  r.Field("fillAudio", &RewardFillMeter::fillAudio);
  r.Field("planeNames", &RewardFillMeter::planeNames);
  r.Field("lockedPlanes", &RewardFillMeter::lockedPlanes);
  r.Field("unlockNameText", &RewardFillMeter::unlockNameText);
  r.Field("itemImage", &RewardFillMeter::itemImage);
  r.Field("itemNameText", &RewardFillMeter::itemNameText);
  r.Field("planeSprite", &RewardFillMeter::planeSprite);
  r.Field("planeColors", &RewardFillMeter::planeColors);
  r.Field("unlockPanel", &RewardFillMeter::unlockPanel);
  r.Field("retryButton", &RewardFillMeter::retryButton);
  r.Field("meterContent", &RewardFillMeter::meterContent);
  r.Field("nextButton", &RewardFillMeter::nextButton);
  r.Field("offerButtons", &RewardFillMeter::offerButtons);
  r.Field("radialImage", &RewardFillMeter::radialImage);
  r.Field("defendNextButton", &RewardFillMeter::defendNextButton);
  r.Field("unlockAnimator", &RewardFillMeter::unlockAnimator);
  r.Field("airWaves", &RewardFillMeter::airWaves);
  r.Field("unlockedPlane", &RewardFillMeter::unlockedPlane);
  r.Method("FillRocket", &RewardFillMeter::FillRocket);
  r.Method("OfferExtraFillAd", &RewardFillMeter::OfferExtraFillAd);
  r.Method("HideOffer", &RewardFillMeter::HideOffer);
  r.Method("CheckUnlock", &RewardFillMeter::CheckUnlock);
}

void RewardFillMeter::Awake() {
  sg::Prefs& prefs = world().prefs();
  // The saved values replace whatever was set on the component, so the header's defaults of 20 do
  // not survive this point.
  rocketFillTotal = keys::ReadFloat(prefs, keys::RocketTotalAmountPref);
  rocketFillAmount = keys::ReadFloat(prefs, keys::RocketfillAmountPref);
}

// The fill is inverted here: 0.25 of the image left gives (1 - 0.25) * 100 = 75 %.
float RewardFillMeter::PercentOf(float f) { return std::nearbyint((1 - f) * 100); }

// Without an image the meter counts as untouched: a fill of 1, which PercentOf turns into 0 %.
float RewardFillMeter::fill() const { return fillImage ? fillImage->fillAmount() : 1; }

void RewardFillMeter::Update() {
  if (!showingPercent) return;
  // The tweens change only the image, so the number is read back from it each frame and stays in
  // step with the picture.
  percent = PercentOf(fill());
  if (percentText) percentText->SetText(std::to_string(static_cast<int>(percent)) + " % Unlocked");
}

void RewardFillMeter::RemoveMeter() {
  // Cleared before the destroy request so that an Update still to come writes no more text.
  showingPercent = false;
  world().Destroy(&gameObject());
}

void RewardFillMeter::HideMeter() { gameObject().SetActive(false); }

bool RewardFillMeter::anyPlaneLeft() const { return planeShop && !planeShop->unownedPlanes.empty(); }

// Moves the image linearly to the given fill and optionally calls CheckUnlock at the end. With no
// image there is nothing to animate, and CheckUnlock runs before this method returns.
void RewardFillMeter::FillTo(float to, float seconds, bool thenCheck) {
  sg::Image* img = fillImage.get();
  if (!img) {
    if (thenCheck) CheckUnlock();
    return;
  }
  // The completion may come after the meter is gone, so it holds a reference it can test instead
  // of a bare this.
  sg::Ref<RewardFillMeter> self(this);
  sg::Tweens::Of(world())
      .To<float>(*img, [img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, to, seconds)
      .SetEase(sg::Ease::Linear)
      .OnComplete([self, thenCheck] {
        if (self && thenCheck) self->CheckUnlock();
      });
}

void RewardFillMeter::Start() {
  // References assigned before Start are kept; the shared instances only fill the gaps.
  if (!session) session = LevelSession::Instance;
  if (!planeShop) planeShop = PlaneShop::Instance;
  if (!interface) interface = LevelInterface::Instance;
  if (isClosingFill) {
    showingPercent = true;
    sg::Image* img = fillImage.get();
    sg::Ref<RewardFillMeter> self(this);
    // Ends the closing fill: it brings up the buttons and the unlock panel, and removes the meter
    // last, since the steps before it still read its fields. It is used by the tween's end and
    // directly when there is no image.
    auto close = [self] {
      if (!self) return;
      if (!self->offerButtons.empty()) Show(self->offerButtons[0], false);
      Show(self->nextButton, true);
      Show(self->retryButton, true);
      Show(self->unlockPanel, true);
      GunShop* gunShop = GunShop::Instance.get();
      if (gunShop && gunShop->isAdLevel) {
        if (self->unlockAnimator) self->unlockAnimator->SetTrigger("DefenRv");
        Show(self->defendNextButton, true);
      }
      self->RemoveMeter();
    };
    if (!img) {
      close();
      return;
    }
    // The target is 0, so over these two seconds the percent text climbs to 100.
    sg::Tweens::Of(world())
        .To<float>(*img, [img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, 0.0f, kCloseSeconds)
        .SetEase(sg::Ease::Linear)
        .OnComplete(close);
    return;
  }
  if (isRocketReward) {
    if (unlockNameText && interface && session) {
      // The rocket number comes from the session and is checked against the name list; outside it
      // the text stays as it was. No fill starts in this mode until FillRocket is called.
      int m = session->rocketModel;
      const auto& names = interface->rocketModelNames;
      if (m >= 0 && m < static_cast<int>(names.size())) unlockNameText->SetText(names[static_cast<std::size_t>(m)] + "!");
    }
    return;
  }
  // -1 stands for no plane to unlock and leads to the branch that only shows the buttons and hides
  // the meter.
  if (isPlaneLevel && airWaves) unlockedPlane = airWaves->UnlockedPlane();
  // anyPlaneLeft is also false when there is no plane shop, so allPlanesDone alone then decides.
  if (isPlaneLevel && allPlanesDone && !anyPlaneLeft()) {
    Show(retryButton, true);
    Show(nextButton, true);
    RemoveMeter();
  } else if (isPlaneLevel && unlockedPlane != -1) {
    ShowPlaneToUnlock();
    // ShowPlaneToUnlock removes the meter when the plane number lies outside lockedPlanes. These
    // checks keep a fill from starting on an object that is on its way out.
    if (alive() && gameObject().activeSelf() && !gameObject().destroyPending()) FillPlane();
  } else if (isPlaneLevel) {
    Show(nextButton, true);
    Show(retryButton, true);
    HideMeter();
  } else {
    Show(retryButton, true);
    HideMeter();
  }
}

void RewardFillMeter::ShowPlaneToUnlock() {
  if (unlockedPlane >= 0 && unlockedPlane < static_cast<int>(lockedPlanes.size())) {
    // The stage counts its models from 1 while the lists here count from 0: plane 0 shows model 1.
    if (planeShop && planeShop->stage) planeShop->stage->ShowUnlockModel(unlockedPlane + 1, true);
    const auto no = static_cast<std::size_t>(unlockedPlane);
    if (no < planeNames.size()) {
      if (unlockNameText) unlockNameText->SetText(planeNames[no]);
      if (itemNameText) itemNameText->SetText(planeNames[no]);
    }
    if (itemImage) {
      itemImage->SetSprite(planeSprite);
      // Names and colours are checked separately against their own lists; a plane without a colour
      // entry leaves the image's tint unchanged.
      if (no < planeColors.size()) itemImage->color = planeColors[no];
    }
  } else if (!isRocketReward) {
    Show(nextButton, true);
    Show(retryButton, true);
    RemoveMeter();
  }
}

void RewardFillMeter::FillPlane() {
  // The percentage becomes the part of the image that remains: 100 gives a target of 0, while 60
  // gives 0.4, which reads as 60 %.
  FillTo(1 - planeFillPercent / 100, kPlaneSeconds, true);
  showingPercent = true;
  if (fillAudio) fillAudio->Play();
}

void RewardFillMeter::CheckUnlock() {
  // Only exactly 100 opens the offer. A plane level at 60 gets its next and retry buttons and no
  // unlock panel.
  if (isPlaneLevel && planeFillPercent == 100) {
    for (auto& b : offerButtons) Show(b, true);
    Show(radialImage, false);
    if (planeShop && planeShop->stage) {
      planeShop->stage->ShowModel(unlockedPlane + 1, true);
      Show(planeShop->stage->base, false);
      Show(planeShop->stage->lockedLook, false);
    }
    Show(retryButton, true);
    Show(unlockPanel, true);
    showingPercent = false;
    Show(meterContent, false);
    if (planeShop) planeShop->SetBadge(true, unlockedPlane + 1);
  } else if (isPlaneLevel) {
    Show(nextButton, true);
    Show(retryButton, true);
  } else {
    Show(retryButton, true);
  }
}

void RewardFillMeter::FillRocket(bool isRv) {
  // Plane levels take their fill from planeFillPercent, so rocket progress is neither changed nor
  // saved there.
  if (isPlaneLevel) return;
  rocketFillAmount += isRv ? kRvFill : kFill;
  world().prefs().SetFloat(keys::RocketfillAmountPref.name, rocketFillAmount);
  if (isRocketReward) {
    rocketFillAmount = kRvFill;
    if (fillImage) fillImage->SetFillAmount(0);
    CheckUnlock();
  } else {
    // A total of zero or less is replaced by 1 to keep the division finite. With a total of 200
    // and an amount raised from 20 to 40, the target is 1 - 40 / 200 = 0.8, shown as 20 %.
    float total = rocketFillTotal > 0 ? rocketFillTotal : 1;
    FillTo(1 - rocketFillAmount / total, kRocketSeconds, true);
  }
  showingPercent = true;
  if (fillAudio) fillAudio->Play();
}

void RewardFillMeter::OfferExtraFillAd() {
  if (AdManager* ads = AdManager::Instance.get()) ads->ShowRewarded("ExtraRocketFill", [](bool) {});
}

void RewardFillMeter::HideOffer() {
  Show(unlockPanel, false);
  Show(retryButton, true);
}

// Draws one of the shop's unowned planes at random and remembers its number in unlockedPlane. With
// nothing to draw from, the earlier value is kept and returned.
int RewardFillMeter::PickRandomPlane() {
  if (!planeShop) planeShop = PlaneShop::Instance;
  if (anyPlaneLeft()) {
    auto& left = planeShop->unownedPlanes;
    // Empty references go first because the drawn entry is dereferenced. left refers to the shop's
    // own list, so the entries disappear there too.
    std::erase_if(left, [](const sg::Ref<ShopEntry>& r) { return !r; });
    // anyPlaneLeft tests only the list's size; a list holding nothing but empty references ends
    // here.
    if (left.empty()) return unlockedPlane;
    unlockedPlane = left[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(left.size())))]->number;
    return unlockedPlane;
  }
  return unlockedPlane;
}

SG_REGISTER_COMPONENT(RewardFillMeter)

}  // namespace game
