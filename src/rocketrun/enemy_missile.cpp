#include "rocketrun/enemy_missile.h"

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "plane/air_wave_manager.h"
#include "plane/enemy_plane.h"
#include "plane/gun_turret.h"
#include "rocketrun/course_row.h"
#include "session/level_interface.h"
#include "session/scene_calls.h"

namespace game {

void EnemyMissile::Reflect(sg::TypeBuilder<EnemyMissile>& r) {
  r.Field("body", &EnemyMissile::body).Required();
  r.Field("launchPoint", &EnemyMissile::launchPoint);
  r.Field("flightTime", &EnemyMissile::flightTime).Min(0);
  r.Field("launchDelay", &EnemyMissile::launchDelay).Min(0);
  r.Field("fliesAhead", &EnemyMissile::fliesAhead);
  r.Field("inFlight", &EnemyMissile::inFlight);
  r.Field("hasHit", &EnemyMissile::hasHit);
  r.Field("row", &EnemyMissile::row);
  r.Field("firedByPlane", &EnemyMissile::firedByPlane);
  r.Field("moveSpeed", &EnemyMissile::moveSpeed);
  r.Field("flame", &EnemyMissile::flame);
  r.Field("offscreenIndicator", &EnemyMissile::offscreenIndicator);
  r.Field("enemyPlane", &EnemyMissile::enemyPlane);
  r.Method("Launch", &EnemyMissile::Launch);
  r.Method("DestroyMissile", &EnemyMissile::DestroyMissile);
  r.Validate([](EnemyMissile& m, sg::Validator& v) {
    if (!m.firedByPlane && !m.launchPoint) v.Error("launchPoint", "a course missile needs its launch point");
  });
}

void EnemyMissile::OnEnable() {
  if (!firedByPlane) Arm();
}

void EnemyMissile::Arm() {
  // Launch from the row's launch point, then fly free of the row (rows move on without it).
  // Placing it there directly rather than through the launch point: that may sit in a row that
  // is hidden until the swarm turns, and a parent switch would switch this object off and on.
  if (launchPoint) transform().SetPositionAndRotation(launchPoint->position(), launchPoint->rotation());
  if (transform().parent()) transform().SetParent(nullptr, true);
  inFlight = true;
  hasHit = false;
  if (fliesAhead) Launch();
  else Invoke("Launch", launchDelay);
}

void EnemyMissile::Launch() {
  if (!body) return;
  sg::Tweens& tw = sg::Tweens::Of(world());
  tw.KillTarget(*body);
  if (auto* ui = LevelInterface::Instance.get()) ui->ShowMissileWarning(true);
  sg::Vector3 at = body->position();
  sg::TweenHandle flight;
  if (!fliesAhead) {
    flight = tw.MoveY(*body, at.y + kRiseHeight, flightTime);
  } else {
    flight = tw.MoveZ(*body, at.z - kFrontDistance, flightTime);
    fliesAhead = false;
  }
  flight.OnComplete([this] { EndFlight(); });
}

void EnemyMissile::EndFlight() {
  gameObject().SetActive(false);
  if (auto* ui = LevelInterface::Instance.get()) ui->ShowMissileWarning(false);
  if (body) body->SetLocalPosition(sg::Vector3::zero());
}

void EnemyMissile::DestroyMissile() {
  // Stop the flight too, so its end does not hide the warning of a later missile.
  if (body) {
    sg::Tweens::Of(world()).KillTarget(*body);
    body->SetLocalPosition(sg::Vector3::zero());
  }
  CancelInvoke("Launch");
  gameObject().SetActive(false);
}

void EnemyMissile::Start() {
  if (!firedByPlane || planeStarted_) return;
  planeStarted_ = true;
  if (enemyPlane) {
    airWaves_ = enemyPlane->airWaves ? enemyPlane->airWaves : AirWaveManager::Instance;
    turret_ = enemyPlane->turret;
    damage_ = enemyPlane->damage;
  }
  if (flame) flame->SetActive(true);
  transform().SetParent(nullptr, true);
  if (offscreenIndicator) offscreenIndicator->SetEnabled(true);
  if (sg::Camera* cam = sg::Camera::main(world())) mainCamera_ = &cam->transform();
  inFlight = true;
}

void EnemyMissile::Update() {
  if (!firedByPlane || !inFlight || !mainCamera_) return;
  sg::Vector3 target = mainCamera_->position();
  transform().SetPosition(
      sg::Vector3::MoveTowards(transform().position(), target, moveSpeed * world().time().deltaTime));
  transform().LookAt(target);
}

void EnemyMissile::OnTriggerEnter(sg::Collider& other) {
  if (!inFlight) return;
  if (!firedByPlane) {
    if (other.CompareTag("Player")) hasHit = true;
    return;
  }
  if (other.CompareTag("Player")) {
    if (hasHit) return;
    hasHit = true;
    if (enemyPlane) enemyPlane->Kill();
    else HitPlayerWithoutPlane();
  } else if (other.CompareTag("bullet")) {
    // The plane plays the hit and counts a rocket shot down in flight against its wave.
    if (health_ != 0) {
      health_ -= 1;
      if (enemyPlane) enemyPlane->MissileHit(transform().position(), false, inFlight);
      else ShotDownWithoutPlane(false);
    } else {
      if (enemyPlane) enemyPlane->MissileHit(transform().position(), true, inFlight);
      else ShotDownWithoutPlane(true);
      gameObject().SetActive(false);
    }
  }
}

// As the plane's Kill: the gun takes the damage and the wave counts the rocket as ended.
void EnemyMissile::HitPlayerWithoutPlane() {
  if (turret_) turret_->Hurt(damage_);
  if (airWaves_) airWaves_->CheckWave(transform().position());
}

// As the plane's MissileHit.
void EnemyMissile::ShotDownWithoutPlane(bool isDead) {
  AirWaveManager* waves = airWaves_.get();
  if (!waves) return;
  if (!isDead) return waves->PlayHit(transform().position(), 1);
  if (inFlight) waves->CheckRocketWave(transform().position());
  waves->PlayRocketHit(transform().position());
}

SG_REGISTER_COMPONENT(EnemyMissile)

}  // namespace game
