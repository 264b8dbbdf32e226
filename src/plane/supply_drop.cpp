/*
 * Runs a pickup from its arrival to its collection. Start launches two half-second tweens, one to
 * y 0 and one to full scale, and shows the hint, which HideHint takes down three seconds later.
 * Contact with a collider tagged Player switches on the effects, raises the session's rocketModel
 * and deactivates the drop's object.
 */
#include "plane/supply_drop.h"

#include "plane/air_wave_manager.h"
#include "plane/gun_turret.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game {

void SupplyDrop::Reflect(sg::TypeBuilder<SupplyDrop>& r) {
  r.Field("smoke", &SupplyDrop::smoke);
  r.Field("collectHint", &SupplyDrop::collectHint);
  r.Field("collectedEffect", &SupplyDrop::collectedEffect);
  r.Field("session", &SupplyDrop::session);
  r.Field("turret", &SupplyDrop::turret);
  r.Field("airWaves", &SupplyDrop::airWaves);
  r.Field("health", &SupplyDrop::health);
  r.Field("newGunAudio", &SupplyDrop::newGunAudio);
  r.Field("specialGunPanel", &SupplyDrop::specialGunPanel);
  r.Field("gunNameText", &SupplyDrop::gunNameText);
  r.Field("gunNames", &SupplyDrop::gunNames);
  r.Field("textColors", &SupplyDrop::textColors);
  // Start passes this name to Invoke as a string, so the two must stay the same.
  r.Method("HideHint", &SupplyDrop::HideHint);
}

void SupplyDrop::Start() {
  sg::Tweens& tw = sg::Tweens::Of(world());
  tw.MoveY(transform(), 0, kFallSeconds).SetEase(sg::Ease::InOutBounce);
  tw.Scale(transform(), sg::Vector3::one(), kFallSeconds).SetEase(sg::Ease::InOutBounce);
  if (collectHint) collectHint->SetActive(true);
  Invoke("HideHint", kHintSeconds);
}

void SupplyDrop::HideHint() {
  if (collectHint) collectHint->SetActive(false);
}

void SupplyDrop::OnTriggerEnter(sg::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (smoke) {
    smoke->transform().SetPosition(other.transform().position());
    // Parented to the object that touched the drop, the smoke follows it and is not hidden when
    // the drop is deactivated below.
    smoke->transform().SetParent(&other.transform(), true);
    smoke->gameObject().SetActive(true);
  }
  // A pickup can come before the three seconds are up, so the hint is taken down here too.
  if (collectHint) collectHint->SetActive(false);
  if (collectedEffect) collectedEffect->SetActive(true);
  if (LevelSession* levelSession = session ? session.get() : LevelSession::Instance.get()) ++levelSession->rocketModel;
  gameObject().SetActive(false);
}

SG_REGISTER_COMPONENT(SupplyDrop)

}  // namespace game
