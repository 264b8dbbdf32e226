/*
 * Moves a thrown object towards the player each frame and settles how it ends. OnEnable opens it
 * to bullets and schedules SlowDown, and Update steers at the player's current position.
 * OnTriggerEnter then leads either to ShotDown, which hurts the boss, or to ReachPlayer, which
 * hurts the player. Both endings switch the object off.
 */
#include "boss/throwable.h"

#include "boss/boss.h"
#include "plane/air_wave_manager.h"
#include "plane/player_plane.h"
#include "plane/gun_turret.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "services/analytics_reporter.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game {

void Throwable::Reflect(sg::TypeBuilder<Throwable>& r) {
  r.Field("player", &Throwable::player);
  r.Field("reducedSpeed", &Throwable::reducedSpeed).Min(0);
  r.Field("spinSpeed", &Throwable::spinSpeed);
  r.Field("isRocket", &Throwable::isRocket);
  r.Field("boss", &Throwable::boss);
  r.Field("airWaves", &Throwable::airWaves);
  r.Field("turret", &Throwable::turret);
  r.Field("canHit", &Throwable::canHit);
  r.Method("SlowDown", &Throwable::SlowDown);
}

int Throwable::LevelIndex() {
  LevelInterface* ui = LevelInterface::Instance.get();
  return ui ? ui->levelNumber : 0;
}

void Throwable::OnEnable() {
  canHit = true;
  // The call is made by name, so the string has to match the one registered in Reflect.
  Invoke("SlowDown", kSlowDelay);
}

void Throwable::SlowDown() {
  if (LevelIndex() == kGentleLevel) {
    // The field is overwritten as well, so the scene's own reduced speed is lost on this level.
    reducedSpeed = kGentleSpeed;
    speed_ = kGentleSpeed;
  } else {
    speed_ = reducedSpeed;
  }
}

void Throwable::Update() {
  if (!player) return;
  sg::Transform& t = transform();
  sg::Vector3 target = player->position();
  sg::Vector3 to = target - t.position();
  float step = speed_ * world().time().deltaTime;
  float d = to.magnitude();
  // The step is cut short at the target, so the object can't overshoot. The same test catches a
  // distance of 0, which would otherwise be a divisor. At 15 units a second and a 0.02 second
  // frame the step is 0.3.
  t.SetPosition(d <= step ? target : t.position() + to * (step / d));
  if (isRocket) {
    // Once on the target there is no direction left to face, so the last heading is kept.
    if ((target - t.position()).magnitude() > 1e-4f) t.LookAt(target);
  } else {
    t.Rotate(sg::Vector3(0, 0, spinSpeed * world().time().deltaTime), sg::Space::Self);
  }
}

void Throwable::OnTriggerEnter(sg::Collider& other) {
  if (other.CompareTag("bullet") && canHit) {
    sg::Vector3 at = other.transform().position();
    // Health goes from 5 to 0 over five hits, and the next bullet finds 0 and takes the other
    // branch.
    if (health_ > 0) {
      if (airWaves) airWaves->PlayHit(at, kBlastSound);
      health_ -= 1;
    } else {
      ShotDown(at);
    }
  }
  if (other.CompareTag("Player") && !hasReached_) {
    // Set before the call, so that a second player collider can't charge the same throw twice.
    hasReached_ = true;
    ReachPlayer();
  }
}

void Throwable::ShotDown(sg::Vector3 at) {
  canHit = false;
  if (boss) boss->ReduceHealth(Boss::kThrownHit);
  if (airWaves) airWaves->PlayBlast(at);
  if (LevelSession* levelSession = LevelSession::Instance.get()) {
    levelSession->BlastSlowMotion();
    if (boss) levelSession->Shake(boss->transform().position());
  }
  if (airWaves) airWaves->ShowBossDamage(transform().position(), Boss::kThrownHit);
  gameObject().SetActive(false);
}

void Throwable::ReachPlayer() {
  // TakeHarmlessThrow is asked only on the gentle level and only when there is a boss. If it
  // answers false, the throw goes on to do its usual harm.
  if (LevelIndex() == kGentleLevel && (!boss || boss->TakeHarmlessThrow())) {
    gameObject().SetActive(false);
    return;
  }
  GunTurret* gun = turret.get();
  LevelSession* levelSession = LevelSession::Instance.get();
  // The object's own turret comes first; the session's is the fallback.
  if (!gun && levelSession && levelSession->turret) gun = levelSession->turret->GetComponent<GunTurret>();
  sg::Vector3 here = transform().position();
  if (gun && gun->HurtInBossFight()) {
    gun->Hurt(100);
    if (airWaves) airWaves->PlayBlast(here);
    if (levelSession) {
      levelSession->BlastSlowMotion();
      if (boss) levelSession->Shake(boss->transform().position());
    }
    if (airWaves) airWaves->ShowBossDamage(here, 0);
    // The flag lives on the shared wave manager, so several throws report one failure between
    // them. The report counts levels from 1: index 4 is sent as 5.
    if (airWaves && !airWaves->failReported) {
      airWaves->failReported = true;
      if (AnalyticsReporter* analytics = AnalyticsReporter::Instance.get()) analytics->OptionalLevelFailed(LevelIndex() + 1);
    }
  } else {
    if (airWaves) airWaves->PlayBlast(here);
    if (levelSession && boss) levelSession->Shake(boss->transform().position());
  }
  gameObject().SetActive(false);
  if (boss && boss->playerPlane && boss->playerPlane->circlingAnimator) boss->playerPlane->circlingAnimator->SetEnabled(false);
}

SG_REGISTER_COMPONENT(Throwable)

}  // namespace game
