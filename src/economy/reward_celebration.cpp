/*
 * Plays the effects that follow a collected reward and then destroys the panel's own object.
 * RewardCollected starts them all in one call, except two that wait on world timers: the border's
 * success sprite and a second "Collect" trigger. References left unset are skipped, so a panel may
 * carry just some of the pieces. Start and RewardCollected share collected_, which makes their
 * order irrelevant.
 */
#include "economy/reward_celebration.h"

#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace game {

void RewardCelebration::Reflect(sg::TypeBuilder<RewardCelebration>& r) {
  r.Field("offerButtons", &RewardCelebration::offerButtons);
  r.Field("animator", &RewardCelebration::animator);
  r.Field("itemImage", &RewardCelebration::itemImage);
  r.Field("collectedSprite", &RewardCelebration::collectedSprite);
  r.Field("itemTransform", &RewardCelebration::itemTransform);
  r.Field("cheers", &RewardCelebration::cheers);
  r.Field("cheerText", &RewardCelebration::cheerText);
  r.Field("borderImage", &RewardCelebration::borderImage);
  r.Field("borderSuccessSprite", &RewardCelebration::borderSuccessSprite);
  r.Field("hideOnStart", &RewardCelebration::hideOnStart);
  r.Method("RewardCollected", &RewardCelebration::RewardCollected);
}

void RewardCelebration::Start() {
  // A panel activated and collected before its first Start would be hidden here in
  // mid-celebration; collected_ prevents that.
  if (hideOnStart && !collected_) gameObject().SetActive(false);
}

void RewardCelebration::RewardCollected(float delay) {
  collected_ = true;
  if (offerButtons) world().Destroy(offerButtons.get());
  sg::Ref<sg::Image> border = borderImage;
  std::string success = borderSuccessSprite;
  // The callback works on copies of the reference and the sprite name, and tests the reference
  // again when it runs 0.05 seconds later.
  world().After(kBorderDelay, [border, success] { if (border) border->SetSprite(success); }, this);
  if (animator) animator->SetTrigger("Collect");
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (itemImage) {
    // No collect sprite: the item's own picture stays and shakes.
    if (!collectedSprite.empty()) itemImage->SetSprite(collectedSprite);
    tw.ShakeScale(itemImage->transform(), kShakeSeconds, kShakeStrength, kVibrato, kShakeRandomness);
  }
  if (itemTransform) tw.PunchScale(*itemTransform, sg::Vector3(kPunch, kPunch, kPunch), kPunchSeconds, kVibrato, kPunchElasticity);
  if (cheerText && !cheers.empty())
    cheerText->SetText(cheers[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(cheers.size())))]);
  sg::Ref<sg::Animator> anim = animator;
  world().After(kSecondCollect, [anim] { if (anim) anim->SetTrigger("Collect"); }, this);
  world().Destroy(&gameObject(), delay);
}

SG_REGISTER_COMPONENT(RewardCelebration)

}  // namespace game
