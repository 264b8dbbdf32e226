/*
 * Turns the points into a fill fraction and gives two rewards on the way: the rocket from half the
 * target and the gun at the full target. ShowPoints stores the fraction and moves the bar;
 * CheckMarkers runs once the bar has arrived, reads the fraction as it is then and moves
 * rewardStage on. Start has to run first, since its ShowPoints(0) normally takes the stage from -1
 * to 0. ShowReward shows the picture that CheckMarkers has put in collectedSprites.
 */
#include "bonus/bonus_score_meter.h"

#include "bonus/bonus_level_manager.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "shop/gun_shop.h"

namespace game {

namespace {

// Gives null for an index outside the list, so each caller leaves its picture as it is. The
// pointer reaches into the list and goes stale when the list is resized.
const std::string* Entry(const std::vector<std::string>& list, int i) {
  if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<std::size_t>(i)];
}

void Show(const sg::Ref<sg::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void BonusScoreMeter::Reflect(sg::TypeBuilder<BonusScoreMeter>& r) {
  r.Field("scoreFiller", &BonusScoreMeter::scoreFiller);
  r.Field("arrowSlider", &BonusScoreMeter::arrowSlider);
  r.Field("totalPoints", &BonusScoreMeter::totalPoints).Min(0);
  r.Field("markerImages", &BonusScoreMeter::markerImages);
  r.Field("markerAnimators", &BonusScoreMeter::markerAnimators);
  r.Field("markerSprites", &BonusScoreMeter::markerSprites);
  r.Field("rewardStage", &BonusScoreMeter::rewardStage);
  r.Field("rocketImage", &BonusScoreMeter::rocketImage);
  r.Field("gunImage", &BonusScoreMeter::gunImage);
  r.Field("rocketSprites", &BonusScoreMeter::rocketSprites);
  r.Field("gunSprites", &BonusScoreMeter::gunSprites);
  r.Field("gunRewardOff", &BonusScoreMeter::gunRewardOff);
  r.Field("rewardPopup", &BonusScoreMeter::rewardPopup);
  r.Field("rewardPicture", &BonusScoreMeter::rewardPicture);
  r.Field("collectedSprites", &BonusScoreMeter::collectedSprites);
  r.Field("collectEffect", &BonusScoreMeter::collectEffect);
  r.Field("popupText", &BonusScoreMeter::popupText);
  r.Field("rocketRewardPanel", &BonusScoreMeter::rocketRewardPanel);
  r.Field("gunRewardPanel", &BonusScoreMeter::gunRewardPanel);
  r.Field("adButton", &BonusScoreMeter::adButton);
  r.Field("noThanksButton", &BonusScoreMeter::noThanksButton);
  r.Field("claimButton", &BonusScoreMeter::claimButton);
  r.Field("bonusLevel", &BonusScoreMeter::bonusLevel);
  r.Field("gunShop", &BonusScoreMeter::gunShop);
  r.Field("session", &BonusScoreMeter::session);
  r.Method("CheckMarkers", &BonusScoreMeter::CheckMarkers);
  r.Method("ShowReward", &BonusScoreMeter::ShowReward);
  r.Validate([](BonusScoreMeter& m, sg::Validator& v) {
    if (m.markerSprites.size() < 2) v.Error("markerSprites", "needs the two marker looks");
  });
}

int BonusScoreMeter::RocketModel() const { return session ? session->rocketModel : 0; }

void BonusScoreMeter::Start() {
  if (!session) session = LevelSession::Instance;
  // A shop set in the scene wins, then the one of the bonus level, then the global instance.
  if (!gunShop) gunShop = bonusLevel && bonusLevel->gunShop ? bonusLevel->gunShop : GunShop::Instance;
  if (bonusLevel) totalPoints = static_cast<float>(bonusLevel->killTarget);
  if (!markerImages.empty() && markerImages[0])
    if (auto* s = Entry(markerSprites, 0)) markerImages[0]->SetSprite(*s);
  ShowPoints(0);
  // The picture shows the model the player would get: with rocketModel 2 it is entry 3, and past
  // the last entry the scene's own picture stays.
  if (rocketImage)
    if (auto* s = Entry(rocketSprites, RocketModel() + 1)) rocketImage->SetSprite(*s);
}

// Without a bonus level a gun counts as left. With none left the parent of the picture is hidden,
// not just the picture, and gunRewardOff makes CheckMarkers skip ShowReward and the panel for the
// gun.
void BonusScoreMeter::ShowGun(int gun) {
  const bool gunLeft = !bonusLevel || bonusLevel->HasGunLeft();
  if (gunLeft) {
    if (gunImage)
      if (auto* s = Entry(gunSprites, gun)) gunImage->SetSprite(*s);
    return;
  }
  if (gunImage)
    if (sg::Transform* parent = gunImage->transform().parent()) parent->gameObject().SetActive(false);
  gunRewardOff = true;
}

void BonusScoreMeter::ShowPoints(float currentPoint) {
  // A target of zero counts as full, which also avoids the division. With a target of 15, 7 points
  // give 0.47 and 8 give 0.53, so the eighth kill wins the rocket.
  fill_ = totalPoints > 0 ? currentPoint / totalPoints : 1;
  // The tween ends later, so the callback checks that the meter is still there.
  sg::Ref<BonusScoreMeter> self(this);
  if (scoreFiller) {
    sg::TweenFillAmount(*scoreFiller, fill_, kFillSeconds).OnComplete([self] {
      if (self) self->CheckMarkers();
    });
  } else {
    CheckMarkers();
  }
  if (arrowSlider) sg::TweenSliderValue(*arrowSlider, fill_, kFillSeconds);
}

void BonusScoreMeter::Mark(int i, int sprite, bool animate) {
  if (i < 0 || i >= static_cast<int>(markerImages.size()) || !markerImages[static_cast<std::size_t>(i)]) return;
  sg::Image& img = *markerImages[static_cast<std::size_t>(i)];
  if (auto* s = Entry(markerSprites, sprite)) img.SetSprite(*s);
  if (i < static_cast<int>(markerAnimators.size()))
    if (sg::Animator* a = markerAnimators[static_cast<std::size_t>(i)].get()) a->SetEnabled(animate);
  // A marker put to rest gets its normal size back, as the animation may have left it at another
  // one.
  if (!animate) img.transform().SetLocalScale(sg::Vector3::one());
}

void BonusScoreMeter::CheckMarkers() {
  if (isFull_) return;
  if (fill_ < 0.5f) {
    // Only the first check does anything here; later kills below half find stage 0 and return.
    if (rewardStage != -1) return;
    Mark(0, 1, false);
    Mark(kRocketMarker, 0, true);
    rewardStage = 0;
    if (rocketImage) rocketImage->color = sg::Color::white();
  } else if (fill_ < 1) {
    if (rewardStage == 1) return;
    ++rewardStage;
    for (int i = 0; i < kGunMarker; ++i) Mark(i, 1, false);
    Mark(kGunMarker, 0, true);
    // The picture must be stored before ShowReward, which reads it from collectedSprites.
    if (rocketImage) {
      if (collectedSprites.size() <= kRocketMarker) collectedSprites.resize(kRocketMarker + 1);
      collectedSprites[kRocketMarker] = rocketImage->sprite;
    }
    ShowReward(kRocketMarker);
    if (gunImage) gunImage->color = sg::Color::white();
    // In memory only: the claim on the win panel saves it.
    if (session) session->rocketModel += 1;
    if (popupText) popupText->SetText("ROCKET UPGRADED !");
    Show(rocketRewardPanel, true);
    Show(claimButton, false);
    Show(adButton, true);
    Show(noThanksButton, true);
  } else {
    if (rewardStage == 2) return;
    Mark(kGunMarker, 1, false);
    if (gunImage) {
      if (collectedSprites.size() <= kGunMarker) collectedSprites.resize(kGunMarker + 1);
      collectedSprites[kGunMarker] = gunImage->sprite;
    }
    if (!gunRewardOff) ShowReward(kGunMarker);
    ++rewardStage;
    if (popupText) popupText->SetText("GUN UNLOCKED !");
    // From here CheckMarkers returns at once, so further points cannot give the gun twice.
    isFull_ = true;
    if (!gunRewardOff) Show(gunRewardPanel, true);
  }
}

void BonusScoreMeter::ShowReward(int marker) {
  // Switching off first gives a popup that is still open a fresh activation.
  if (rewardPopup) {
    rewardPopup->SetActive(false);
    rewardPopup->SetActive(true);
  }
  if (rewardPicture)
    if (auto* s = Entry(collectedSprites, marker)) rewardPicture->SetSprite(*s);
  if (marker >= 0 && marker < static_cast<int>(markerImages.size()) && markerImages[static_cast<std::size_t>(marker)])
    sg::Tweens::Of(world()).PunchScale(markerImages[static_cast<std::size_t>(marker)]->transform(),
                                       sg::Vector3::one() * kPunch, kPunchSeconds, kPunchVibrato, kPunchElasticity);
  if (collectEffect) {
    collectEffect->Stop(true, true);
    collectEffect->Play();
  }
}

SG_REGISTER_COMPONENT(BonusScoreMeter)

}  // namespace game
