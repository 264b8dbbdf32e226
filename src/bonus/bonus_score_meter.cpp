/*
 * Converts the kill count into a fraction of the target, animates the bar towards it and hands out
 * rewards when the fill tween ends. SetSlider stores the fraction and CheckComplete compares it
 * with one half and one, using rewardNo to keep a stage from paying twice. Start runs the same
 * path with zero points, which takes the meter out of its initial -1 state.
 */
#include "bonus/bonus_score_meter.h"

#include "bonus/bonusmanager.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"
#include "platform/world.h"
#include "session/gamemanager.h"
#include "shop/gunshopmanager.h"

namespace game {

namespace {

// The pointer refers into the list itself, so it holds until the list is resized. An index outside
// the list gives null, and callers then leave the current sprite as it is.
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
  r.Field("rewardImg", &BonusScoreMeter::rewardImg);
  r.Field("anims", &BonusScoreMeter::anims);
  r.Field("completedSprites", &BonusScoreMeter::completedSprites);
  r.Field("rewardNo", &BonusScoreMeter::rewardNo);
  r.Field("bombImg", &BonusScoreMeter::bombImg);
  r.Field("gunImg", &BonusScoreMeter::gunImg);
  r.Field("rocketSprite", &BonusScoreMeter::rocketSprite);
  r.Field("GunSprite", &BonusScoreMeter::GunSprite);
  r.Field("offGun", &BonusScoreMeter::offGun);
  r.Field("rewardObj", &BonusScoreMeter::rewardObj);
  r.Field("rewardInsideObj", &BonusScoreMeter::rewardInsideObj);
  r.Field("CollectedSprites", &BonusScoreMeter::CollectedSprites);
  r.Field("collectParticle", &BonusScoreMeter::collectParticle);
  r.Field("popUpText", &BonusScoreMeter::popUpText);
  r.Field("RewardBombUIObj", &BonusScoreMeter::RewardBombUIObj);
  r.Field("RewardGunUIObj", &BonusScoreMeter::RewardGunUIObj);
  r.Field("rvButton", &BonusScoreMeter::rvButton);
  r.Field("NothanksButton", &BonusScoreMeter::NothanksButton);
  r.Field("normalButton", &BonusScoreMeter::normalButton);
  r.Field("bsM", &BonusScoreMeter::bsM);
  r.Field("gsM", &BonusScoreMeter::gsM);
  r.Field("gM", &BonusScoreMeter::gM);
  r.Method("CheckComplete", &BonusScoreMeter::CheckComplete);
  r.Method("MoveReward", &BonusScoreMeter::MoveReward);
  r.Validate([](BonusScoreMeter& m, sg::Validator& v) {
    if (m.completedSprites.size() < 2) v.Error("completedSprites", "needs the two marker looks");
  });
}

int BonusScoreMeter::RocketModel() const { return gM ? gM->rocketNoPref : 0; }

// The target has to be copied from winCount before SetSlider(0) divides by it. References set in
// the scene win over the shared instances.
void BonusScoreMeter::Start() {
  if (!gM) gM = gamemanager::Instance;
  if (!gsM) gsM = bsM && bsM->gsM ? bsM->gsM : gunshopmanager::Instance;
  if (bsM) totalPoints = static_cast<float>(bsM->winCount);
  if (!rewardImg.empty() && rewardImg[0])
    if (auto* s = Entry(completedSprites, 0)) rewardImg[0]->SetSprite(*s);
  SetSlider(0);
  // The picture previews the model that the half-way reward leads to: with rocketNoPref at 2 it is
  // entry 3. Past the last entry the image keeps its sprite.
  if (bombImg)
    if (auto* s = Entry(rocketSprite, RocketModel() + 1)) bombImg->SetSprite(*s);
}

// When the shop has no gun left, the picture's parent is hidden and offGun is set, which later
// makes CheckComplete skip the gun's pop-up. Without a manager a gun is assumed to be on offer.
void BonusScoreMeter::SetGunImg(int gNO) {
  const bool gunLeft = !bsM || bsM->HasGunLeft();
  if (gunLeft) {
    if (gunImg)
      if (auto* s = Entry(GunSprite, gNO)) gunImg->SetSprite(*s);
    return;
  }
  if (gunImg)
    if (sg::Transform* parent = gunImg->transform().parent()) parent->gameObject().SetActive(false);
  offGun = true;
}

void BonusScoreMeter::SetSlider(float currentPoint) {
  // A target of zero counts as full, which avoids a division by zero. With a target of 15, 7 kills
  // give 0.47 and stay below half, while 8 give 0.53 and reach the rocket.
  slideVal_ = totalPoints > 0 ? currentPoint / totalPoints : 1;
  sg::Ref<BonusScoreMeter> self(this);
  if (scoreFiller) {
    // The fraction is already stored when the tween begins, so a callback that fires after further
    // kills judges the newest value. The reference is tested because the meter may be gone by
    // then.
    sg::TweenFillAmount(*scoreFiller, slideVal_, kFillSeconds).OnComplete([self] {
      if (self) self->CheckComplete();
    });
  } else {
    CheckComplete();
  }
  if (arrowSlider) sg::TweenSliderValue(*arrowSlider, slideVal_, kFillSeconds);
}

void BonusScoreMeter::Mark(int i, int sprite, bool animate) {
  if (i < 0 || i >= static_cast<int>(rewardImg.size()) || !rewardImg[static_cast<std::size_t>(i)]) return;
  sg::Image& img = *rewardImg[static_cast<std::size_t>(i)];
  if (auto* s = Entry(completedSprites, sprite)) img.SetSprite(*s);
  // anims may be shorter than rewardImg; a marker without an animator still gets its sprite.
  if (i < static_cast<int>(anims.size()))
    if (sg::Animator* a = anims[static_cast<std::size_t>(i)].get()) a->SetEnabled(animate);
  // An animator switched off in mid-pulse would leave its last scale behind, so a resting marker
  // is put back to size one.
  if (!animate) img.transform().SetLocalScale(sg::Vector3::one());
}

void BonusScoreMeter::CheckComplete() {
  if (isBarEnd_) return;
  if (slideVal_ < 0.5f) {
    // Kills below the half mark come through here again; once rewardNo has left -1 they change
    // nothing.
    if (rewardNo != -1) return;
    Mark(0, 1, false);
    Mark(kRocketMarker, 0, true);
    rewardNo = 0;
    if (bombImg) bombImg->color = sg::Color::white();
  } else if (slideVal_ < 1) {
    if (rewardNo == 1) return;
    ++rewardNo;
    // Markers 0, 1 and 2 take the reached look together, and marker 3 becomes the one worked
    // toward.
    for (int i = 0; i < kGunMarker; ++i) Mark(i, 1, false);
    Mark(kGunMarker, 0, true);
    if (bombImg) {
      // The sprite must be stored before MoveReward, which looks it up by marker number. Growing
      // the list to two entries makes index 1 valid.
      if (CollectedSprites.size() <= kRocketMarker) CollectedSprites.resize(kRocketMarker + 1);
      CollectedSprites[kRocketMarker] = bombImg->sprite;
    }
    MoveReward(kRocketMarker);
    if (gunImg) gunImg->color = sg::Color::white();
    // In memory only: the claim on the win panel saves it.
    if (gM) gM->rocketNoPref += 1;
    if (popUpText) popUpText->SetText("ROCKET UPGRADED !");
    Show(RewardBombUIObj, true);
    Show(normalButton, false);
    Show(rvButton, true);
    Show(NothanksButton, true);
  } else {
    if (rewardNo == 2) return;
    Mark(kGunMarker, 1, false);
    if (gunImg) {
      if (CollectedSprites.size() <= kGunMarker) CollectedSprites.resize(kGunMarker + 1);
      CollectedSprites[kGunMarker] = gunImg->sprite;
    }
    if (!offGun) MoveReward(kGunMarker);
    ++rewardNo;
    if (popUpText) popUpText->SetText("GUN UNLOCKED !");
    // From here on CheckComplete returns at once, whatever later fill tweens report.
    isBarEnd_ = true;
    if (!offGun) Show(RewardGunUIObj, true);
  }
}

void BonusScoreMeter::MoveReward(int no) {
  if (rewardObj) {
    // Switching the object off first makes it enable afresh even when an earlier reward left it
    // active.
    rewardObj->SetActive(false);
    rewardObj->SetActive(true);
  }
  if (rewardInsideObj)
    if (auto* s = Entry(CollectedSprites, no)) rewardInsideObj->SetSprite(*s);
  if (no >= 0 && no < static_cast<int>(rewardImg.size()) && rewardImg[static_cast<std::size_t>(no)])
    sg::Tweens::Of(world()).PunchScale(rewardImg[static_cast<std::size_t>(no)]->transform(),
                                       sg::Vector3::one() * kPunch, kPunchSeconds, kPunchVibrato, kPunchElasticity);
  if (collectParticle) {
    // Stopping first lets the effect start over if the previous reward's burst is still playing.
    collectParticle->Stop(true, true);
    collectParticle->Play();
  }
}

SG_REGISTER_COMPONENT(BonusScoreMeter)

}  // namespace game
