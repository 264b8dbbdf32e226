/*
 * Plays the end of a reward offer. RewardCollected marks the panel as collected, removes the
 * button object, starts the shake and the punch, and queues the border change and a second
 * animator trigger before the panel's object is destroyed. Start hides a panel only if it has not
 * been collected yet, so the two may run in either order.
 */
#include "economy/reward_shower.h"

#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace game {

void RewardShower::Reflect(sg::TypeBuilder<RewardShower>& r) {
  r.Field("ButtonObj", &RewardShower::ButtonObj);
  r.Field("rewardAnim", &RewardShower::rewardAnim);
  r.Field("itemUnlockObj", &RewardShower::itemUnlockObj);
  r.Field("CollectSprite", &RewardShower::CollectSprite);
  r.Field("itemImg", &RewardShower::itemImg);
  r.Field("rewardsWords", &RewardShower::rewardsWords);
  r.Field("collectedtext", &RewardShower::collectedtext);
  r.Field("BordImg", &RewardShower::BordImg);
  r.Field("successSprite", &RewardShower::successSprite);
  r.Field("callStart", &RewardShower::callStart);
  r.Method("RewardCollected", &RewardShower::RewardCollected);
}

void RewardShower::Start() {
  // A caller may show the panel and call RewardCollected before Start has run; the collected_ test
  // keeps Start from hiding a celebration already under way.
  if (callStart && !collected_) gameObject().SetActive(false);
}

void RewardShower::RewardCollected(float delay) {
  collected_ = true;
  if (ButtonObj) world().Destroy(ButtonObj.get());
  sg::Ref<sg::Image> border = BordImg;
  std::string success = successSprite;
  // The callback holds its own copies of the link and the sprite name and tests the link again,
  // because the image may be gone when the delay ends.
  world().After(kBorderDelay, [border, success] { if (border) border->SetSprite(success); }, this);
  if (rewardAnim) rewardAnim->SetTrigger("Collect");
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (itemUnlockObj) {
    // No collect sprite: the item's own picture stays and shakes.
    if (!CollectSprite.empty()) itemUnlockObj->SetSprite(CollectSprite);
    tw.ShakeScale(itemUnlockObj->transform(), kShakeSeconds, kShakeStrength, kVibrato, kShakeRandomness);
  }
  if (itemImg) tw.PunchScale(*itemImg, sg::Vector3(kPunch, kPunch, kPunch), kPunchSeconds, kVibrato, kPunchElasticity);
  if (collectedtext && !rewardsWords.empty())
    collectedtext->SetText(rewardsWords[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(rewardsWords.size())))]);
  sg::Ref<sg::Animator> anim = rewardAnim;
  world().After(kSecondCollect, [anim] { if (anim) anim->SetTrigger("Collect"); }, this);
  world().Destroy(&gameObject(), delay);
}

SG_REGISTER_COMPONENT(RewardShower)

}  // namespace game
