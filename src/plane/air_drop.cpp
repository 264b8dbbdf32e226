/*
 * Drops a pickup into the level, shows a hint for a while and rewards the player on contact. Start
 * launches the fall and schedules RewardShow, which takes the hint away; a pickup before that
 * hides the hint itself.
 */
#include "plane/air_drop.h"

#include "plane/ai_manager.h"
#include "plane/shooter_cntrl.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "session/gamemanager.h"

namespace game {

void airDrop::Reflect(sg::TypeBuilder<airDrop>& r) {
  r.Field("smokePart", &airDrop::smokePart);
  r.Field("rewardCollectText", &airDrop::rewardCollectText);
  r.Field("rewardCollectObj", &airDrop::rewardCollectObj);
  r.Field("gM", &airDrop::gM);
  r.Field("sC", &airDrop::sC);
  r.Field("aM", &airDrop::aM);
  r.Field("health", &airDrop::health);
  r.Field("NewGunAudio", &airDrop::NewGunAudio);
  r.Field("SpecialGunPanel", &airDrop::SpecialGunPanel);
  r.Field("gunNameText", &airDrop::gunNameText);
  r.Field("gunNames", &airDrop::gunNames);
  r.Field("txtClr", &airDrop::txtClr);
  r.Method("RewardShow", &airDrop::RewardShow);
}

void airDrop::Start() {
  sg::Tweens& tw = sg::Tweens::Of(world());
  // Falling to height 0 and growing to full size share duration and easing, so both finish
  // together after 0.5 s.
  tw.MoveY(transform(), 0, kFallSeconds).SetEase(sg::Ease::InOutBounce);
  tw.Scale(transform(), sg::Vector3::one(), kFallSeconds).SetEase(sg::Ease::InOutBounce);
  if (rewardCollectText) rewardCollectText->SetActive(true);
  Invoke("RewardShow", kHintSeconds);
}

void airDrop::RewardShow() {
  if (rewardCollectText) rewardCollectText->SetActive(false);
}

void airDrop::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (smokePart) {
    smokePart->transform().SetPosition(other.transform().position());
    // The smoke moves over to the player, because as a child of the drop it would vanish when the
    // drop is switched off below.
    smokePart->transform().SetParent(&other.transform(), true);
    smokePart->gameObject().SetActive(true);
  }
  if (rewardCollectText) rewardCollectText->SetActive(false);
  if (rewardCollectObj) rewardCollectObj->SetActive(true);
  // The drop's own reference is preferred to the global instance; with neither, the pickup still
  // plays out but no rocket is added.
  if (gamemanager* gm = gM ? gM.get() : gamemanager::Instance.get()) ++gm->rocketNoPref;
  gameObject().SetActive(false);
}

SG_REGISTER_COMPONENT(airDrop)

}  // namespace game
