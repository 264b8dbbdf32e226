/*
 * Runs a fill meter in one of several modes that Start chooses by flags. On a plane level SetImg
 * dresses the card, LoadPlane starts the fill, and the end of the tween calls CheckUnlock, which
 * shows the unlock panel or just the buttons. Outside plane levels LoadRocket adds to the saved
 * amount and ends in the same check. While canDisplay is set, Update rewrites the percentage from
 * the image, so the text follows the tween without being told.
 */
#include "economy/rocket_fill.h"

#include <cmath>

#include "plane/ai_manager.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "services/admanager.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "shop/gunshopmanager.h"
#include "shop/shop_items.h"
#include "shop/shop_obj.h"
#include "shop/shop_support.h"
#include "shop/shopmanager.h"

namespace game {

using shop::Show;

void rocketFill::Reflect(sg::TypeBuilder<rocketFill>& r) {
  r.Field("RocketTotalAmountPref", &rocketFill::RocketTotalAmountPref);
  r.Field("RocketfillAmountPref", &rocketFill::RocketfillAmountPref);
  r.Field("isPlaneLevel", &rocketFill::isPlaneLevel);
  r.Field("isReward", &rocketFill::isReward);
  r.Field("destroyObj", &rocketFill::destroyObj);
  // LoadPlane divides this by 100, so the range keeps the fill target between 0 and 1.
  r.Field("planeFillPrecent", &rocketFill::planeFillPrecent).Range(0, 100);
  r.Field("allplaneDone", &rocketFill::allplaneDone);
  r.Field("Filler", &rocketFill::Filler);
  r.Field("percentText", &rocketFill::percentText);
  r.Field("fillAudio", &rocketFill::fillAudio);
  r.Field("planeName", &rocketFill::planeName);
  r.Field("inActivePlane", &rocketFill::inActivePlane);
  r.Field("planeUnlocktext", &rocketFill::planeUnlocktext);
  r.Field("itemImg", &rocketFill::itemImg);
  r.Field("itemNameText", &rocketFill::itemNameText);
  r.Field("planeSprite", &rocketFill::planeSprite);
  r.Field("planeColor", &rocketFill::planeColor);
  r.Field("Unlockpanel", &rocketFill::Unlockpanel);
  r.Field("ButttonObj", &rocketFill::ButttonObj);
  r.Field("ChildObj", &rocketFill::ChildObj);
  r.Field("NextButton", &rocketFill::NextButton);
  r.Field("ComboButton", &rocketFill::ComboButton);
  r.Field("RadialImg", &rocketFill::RadialImg);
  r.Field("defendNextButton", &rocketFill::defendNextButton);
  r.Field("unlockAnim", &rocketFill::unlockAnim);
  r.Field("aM", &rocketFill::aM);
  r.Field("planeUnlockNo", &rocketFill::planeUnlockNo);
  r.Method("LoadRocket", &rocketFill::LoadRocket);
  r.Method("RvExtraFillRocket", &rocketFill::RvExtraFillRocket);
  r.Method("OnButtons", &rocketFill::OnButtons);
  r.Method("CheckUnlock", &rocketFill::CheckUnlock);
}

void rocketFill::Awake() {
  sg::Prefs& prefs = world().prefs();
  // The saved values replace whatever the two fields held before.
  RocketTotalAmountPref = keys::ReadFloat(prefs, keys::RocketTotalAmountPref);
  RocketfillAmountPref = keys::ReadFloat(prefs, keys::RocketfillAmountPref);
}

// The meter runs downward: an image fill of 1 reads as 0 percent and 0.25 as 75.
float rocketFill::PercentOf(float f) { return std::nearbyint((1 - f) * 100); }

// Without an image the fill counts as 1, which PercentOf turns into 0 percent.
float rocketFill::fill() const { return Filler ? Filler->fillAmount() : 1; }

void rocketFill::Update() {
  if (!canDisplay) return;
  percent = PercentOf(fill());
  if (percentText) percentText->SetText(std::to_string(static_cast<int>(percent)) + " % Unlocked");
}

void rocketFill::RemoveMeter() {
  canDisplay = false;
  world().Destroy(&gameObject());
}

void rocketFill::HideMeter() { gameObject().SetActive(false); }

bool rocketFill::anyPlaneLeft() const { return sM && !sM->availableJets.empty(); }

void rocketFill::FillTo(float to, float seconds, bool thenCheck) {
  sg::Image* img = Filler.get();
  // With nothing to animate, the check runs at once, inside this call, instead of at the end of a
  // tween.
  if (!img) {
    if (thenCheck) CheckUnlock();
    return;
  }
  // The meter can be destroyed while the tween runs, so the completion keeps a Ref and tests it
  // instead of using this.
  sg::Ref<rocketFill> self(this);
  sg::Tweens::Of(world())
      .To<float>(*img, [img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, to, seconds)
      .SetEase(sg::Ease::Linear)
      .OnComplete([self, thenCheck] {
        if (self && thenCheck) self->CheckUnlock();
      });
}

void rocketFill::Start() {
  if (!gM) gM = gamemanager::Instance;
  if (!sM) sM = shopmanager::Instance;
  if (!UI) UI = IngameUI::Instance;
  // The order of the modes matters: destroyObj wins over isReward, and both win over isPlaneLevel.
  if (destroyObj) {
    canDisplay = true;
    sg::Image* img = Filler.get();
    sg::Ref<rocketFill> self(this);
    // Shared by both paths below: called at once when there is no image, otherwise when the
    // closing tween ends. RemoveMeter comes last, after the buttons and panels have been shown.
    auto close = [self] {
      if (!self) return;
      if (!self->ComboButton.empty()) Show(self->ComboButton[0], false);
      Show(self->NextButton, true);
      Show(self->ButttonObj, true);
      Show(self->Unlockpanel, true);
      gunshopmanager* gs = gunshopmanager::Instance.get();
      if (gs && gs->isRvLevel) {
        if (self->unlockAnim) self->unlockAnim->SetTrigger("DefenRv");
        Show(self->defendNextButton, true);
      }
      self->RemoveMeter();
    };
    if (!img) {
      close();
      return;
    }
    sg::Tweens::Of(world())
        .To<float>(*img, [img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, 0.0f, kCloseSeconds)
        .SetEase(sg::Ease::Linear)
        .OnComplete(close);
    return;
  }
  if (isReward) {
    if (planeUnlocktext && UI && gM) {
      int m = gM->rocketNoPref;
      const auto& names = UI->rocketName;
      // A number outside the name list leaves the text as it is.
      if (m >= 0 && m < static_cast<int>(names.size())) planeUnlocktext->SetText(names[static_cast<std::size_t>(m)] + "!");
    }
    return;
  }
  if (isPlaneLevel && aM) planeUnlockNo = aM->SetPlaneUnlock();
  // anyPlaneLeft is also false when no shop was found, so with allplaneDone set a missing shop
  // ends the meter here too.
  if (isPlaneLevel && allplaneDone && !anyPlaneLeft()) {
    Show(ButttonObj, true);
    Show(NextButton, true);
    RemoveMeter();
  } else if (isPlaneLevel && planeUnlockNo != -1) {
    SetImg();
    // SetImg removes the meter when planeUnlockNo lies beyond inActivePlane, so the object is
    // tested again before the fill and its sound start.
    if (alive() && gameObject().activeSelf() && !gameObject().destroyPending()) LoadPlane();
  } else if (isPlaneLevel) {
    Show(NextButton, true);
    Show(ButttonObj, true);
    HideMeter();
  } else {
    Show(ButttonObj, true);
    HideMeter();
  }
}

void rocketFill::SetImg() {
  if (planeUnlockNo >= 0 && planeUnlockNo < static_cast<int>(inActivePlane.size())) {
    // Planes count from 0 in this class but are passed to the shop one higher: planeUnlockNo 2
    // becomes 3.
    if (sM && sM->sO) sM->sO->setLoadImg(planeUnlockNo + 1, true);
    const auto no = static_cast<std::size_t>(planeUnlockNo);
    if (no < planeName.size()) {
      if (planeUnlocktext) planeUnlocktext->SetText(planeName[no]);
      if (itemNameText) itemNameText->SetText(planeName[no]);
    }
    if (itemImg) {
      itemImg->SetSprite(planeSprite);
      if (no < planeColor.size()) itemImg->color = planeColor[no];
    }
  } else if (!isReward) {
    Show(NextButton, true);
    Show(ButttonObj, true);
    RemoveMeter();
  }
}

void rocketFill::LoadPlane() {
  // For planeFillPrecent 60 the target is 1 - 0.6 = 0.4, which PercentOf shows as 60.
  FillTo(1 - planeFillPrecent / 100, kPlaneSeconds, true);
  canDisplay = true;
  if (fillAudio) fillAudio->Play();
}

void rocketFill::CheckUnlock() {
  // Only a value of exactly 100 unlocks the plane; 99 just brings the buttons up. The unlock path
  // also clears canDisplay, so that Update stops writing the percentage.
  if (isPlaneLevel && planeFillPrecent == 100) {
    for (auto& b : ComboButton) Show(b, true);
    Show(RadialImg, false);
    if (sM && sM->sO) {
      sM->sO->setObj(planeUnlockNo + 1, true);
      Show(sM->sO->baseObj, false);
      Show(sM->sO->lockObj, false);
    }
    Show(ButttonObj, true);
    Show(Unlockpanel, true);
    canDisplay = false;
    Show(ChildObj, false);
    if (sM) sM->SetIndiPref(true, planeUnlockNo + 1);
  } else if (isPlaneLevel) {
    Show(NextButton, true);
    Show(ButttonObj, true);
  } else {
    Show(ButttonObj, true);
  }
}

void rocketFill::LoadRocket(bool isRv) {
  if (isPlaneLevel) return;
  // The sum is saved before the isReward branch overwrites the member, so the stored amount keeps
  // the running total.
  RocketfillAmountPref += isRv ? kRvFill : kFill;
  world().prefs().SetFloat(keys::RocketfillAmountPref.name, RocketfillAmountPref);
  if (isReward) {
    RocketfillAmountPref = kRvFill;
    if (Filler) Filler->SetFillAmount(0);
    CheckUnlock();
  } else {
    // The fallback to 1 avoids dividing by zero. With a total of 100 and an amount of 40 the fill
    // goes to 0.6, shown as 40 percent.
    float total = RocketTotalAmountPref > 0 ? RocketTotalAmountPref : 1;
    FillTo(1 - RocketfillAmountPref / total, kRocketSeconds, true);
  }
  canDisplay = true;
  if (fillAudio) fillAudio->Play();
}

void rocketFill::RvExtraFillRocket() {
  if (admanager* ads = admanager::Instance.get()) ads->OnRewardButtonClicked("ExtraRocketFill", [](bool) {});
}

void rocketFill::OnButtons() {
  Show(Unlockpanel, false);
  Show(ButttonObj, true);
}

int rocketFill::SetrandomJet() {
  if (!sM) sM = shopmanager::Instance;
  if (anyPlaneLeft()) {
    auto& left = sM->availableJets;
    // This is the shop's own list, not a copy, so dead links are dropped there too. anyPlaneLeft
    // only sees that the list has entries; if all of them were dead it is empty now, and the
    // previous planeUnlockNo stands.
    std::erase_if(left, [](const sg::Ref<shopItems>& r) { return !r; });
    if (left.empty()) return planeUnlockNo;
    planeUnlockNo = left[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(left.size())))]->sI;
    return planeUnlockNo;
  }
  return planeUnlockNo;
}

SG_REGISTER_COMPONENT(rocketFill)

}  // namespace game
