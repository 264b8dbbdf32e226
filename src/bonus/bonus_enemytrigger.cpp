/*
 * Keeps the cursor image over the screen projection of this trigger's own position and turns
 * collider callbacks into rocket launches. Entering and staying vehicles share one timer that
 * counts up to rateOFFire; a launch empties it and takes the next pool slot. No rocket leaves
 * before the manager sets startTimer.
 */
#include "bonus/bonus_enemytrigger.h"

#include "bombrun/bomb.h"
#include "bonus/bonusmanager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/world.h"

namespace game {

void BonusEnemytrigger::Reflect(sg::TypeBuilder<BonusEnemytrigger>& r) {
  r.Field("rocketParent", &BonusEnemytrigger::rocketParent);
  r.Field("rateOFFire", &BonusEnemytrigger::rateOFFire).Min(0);
  r.Field("cursorImg", &BonusEnemytrigger::cursorImg);
  r.Field("mainCam", &BonusEnemytrigger::mainCam);
  r.Field("bsM", &BonusEnemytrigger::bsM).Required();
}

// A full timer lets the first vehicle draw fire without waiting out an interval.
void BonusEnemytrigger::Start() { timer_ = rateOFFire; }

void BonusEnemytrigger::Update() {
  if (!cursorImg) return;
  sg::Camera* cam = mainCam ? mainCam.get() : sg::Camera::main(world());
  if (!cam) return;
  sg::Vector3 s = cam->WorldToScreenPoint(transform().position());
  cursorImg->transform().SetPosition({s.x, s.y, 0});
}

void BonusEnemytrigger::OnTriggerEnter(sg::Collider& other) {
  // A new vehicle in the sights is fired at on the next step.
  if (other.gameObject().CompareTag("enemy")) timer_ = rateOFFire;
}

void BonusEnemytrigger::OnTriggerStay(sg::Collider& other) {
  if (!other.gameObject().CompareTag("enemy") || !bsM || !bsM->startTimer) return;
  // Every vehicle inside advances the one timer, so two vehicles draw fire twice as fast.
  if (timer_ >= rateOFFire) {
    timer_ = 0;
    Fire(other.transform().position());
  } else {
    timer_ += world().time().fixedDeltaTime;
  }
}

// An empty slot fires nothing, yet the index still advances, so it costs one interval. With three
// slots the order is 0, 1, 2, 0.
void BonusEnemytrigger::Fire(sg::Vector3 pos) {
  if (rocketParent.empty()) return;
  if (rocketNo_ >= static_cast<int>(rocketParent.size())) rocketNo_ = 0;
  if (bomb* rocket = rocketParent[static_cast<std::size_t>(rocketNo_)].get()) rocket->SpawnBonusRocket(pos);
  rocketNo_ = (rocketNo_ + 1) % static_cast<int>(rocketParent.size());
}

SG_REGISTER_COMPONENT(BonusEnemytrigger)

}  // namespace game
