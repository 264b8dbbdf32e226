/*
 * Keeps a crosshair on the trigger's screen position and fires rockets at vehicles inside the
 * trigger. OnTriggerEnter fills timer_, OnTriggerStay either spends a full timer on a shot or adds
 * a physics step to it, and Fire takes the rockets in turn. Shots wait until the bonus level's
 * clock is running.
 */
#include "bonus/bonus_aim_trigger.h"

#include "bombrun/projectile.h"
#include "bonus/bonus_level_manager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/world.h"

namespace game {

void BonusAimTrigger::Reflect(sg::TypeBuilder<BonusAimTrigger>& r) {
  r.Field("rockets", &BonusAimTrigger::rockets);
  r.Field("fireInterval", &BonusAimTrigger::fireInterval).Min(0);
  r.Field("crosshair", &BonusAimTrigger::crosshair);
  r.Field("mainCamera", &BonusAimTrigger::mainCamera);
  r.Field("bonusLevel", &BonusAimTrigger::bonusLevel).Required();
}

void BonusAimTrigger::Start() { timer_ = fireInterval; }

void BonusAimTrigger::Update() {
  if (!crosshair) return;
  sg::Camera* cam = mainCamera ? mainCamera.get() : sg::Camera::main(world());
  if (!cam) return;
  sg::Vector3 s = cam->WorldToScreenPoint(transform().position());
  crosshair->transform().SetPosition({s.x, s.y, 0});
}

void BonusAimTrigger::OnTriggerEnter(sg::Collider& other) {
  // A new vehicle in the sights is fired at on the next step.
  if (other.gameObject().CompareTag("enemy")) timer_ = fireInterval;
}

void BonusAimTrigger::OnTriggerStay(sg::Collider& other) {
  if (!other.gameObject().CompareTag("enemy") || !bonusLevel || !bonusLevel->isClockRunning) return;
  // Every vehicle inside advances the one timer, so two vehicles draw fire twice as fast.
  if (timer_ >= fireInterval) {
    timer_ = 0;
    Fire(other.transform().position());
  } else {
    // After a shot the timer refills from 0: an interval of 0.5 s at a step of 0.02 s takes about
    // 25 calls.
    timer_ += world().time().fixedDeltaTime;
  }
}

void BonusAimTrigger::Fire(sg::Vector3 pos) {
  if (rockets.empty()) return;
  if (nextRocket_ >= static_cast<int>(rockets.size())) nextRocket_ = 0;
  // An empty slot costs the shot but still passes the turn on.
  if (Projectile* rocket = rockets[static_cast<std::size_t>(nextRocket_)].get()) rocket->FireBonusRocket(pos);
  nextRocket_ = (nextRocket_ + 1) % static_cast<int>(rockets.size());
}

SG_REGISTER_COMPONENT(BonusAimTrigger)

}  // namespace game
