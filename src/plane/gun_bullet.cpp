/*
 * Carries a turret bullet forward each frame and answers its contact with pieces, ground or drops
 * by playing an effect through the air-wave manager and switching the object off. Switching it off
 * and on again is the reset between shots: OnDisable clears the trail and the hit flag, and
 * OnEnable starts the flight look anew. Bullets marked isEnemyRocket skip both halves of that
 * reset.
 */
#include "plane/gun_bullet.h"

#include "plane/air_wave_manager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace game {

void GunBullet::Reflect(sg::TypeBuilder<GunBullet>& r) {
  r.Field("flightEffect", &GunBullet::flightEffect);
  r.Field("trail", &GunBullet::trail);
  r.Field("airWaves", &GunBullet::airWaves);
  r.Field("moveSpeed", &GunBullet::moveSpeed).Min(0);
  r.Field("isEnemyRocket", &GunBullet::isEnemyRocket);
  r.Field("gunNumber", &GunBullet::gunNumber).Min(0);
  r.Method("ShowLook", &GunBullet::ShowLook);
  r.Method("Explode", &GunBullet::Explode);
}

AirWaveManager* GunBullet::Manager() const { return airWaves ? airWaves.get() : AirWaveManager::Instance.get(); }

void GunBullet::OnEnable() {
  if (isEnemyRocket) return;
  if (flightEffect) flightEffect->Play();
  if (trail) {
    trail->Clear();
    trail->time = kTrailSeconds;
  }
}

void GunBullet::OnDisable() {
  if (isEnemyRocket) return;
  if (flightEffect) flightEffect->Stop();
  // An emptied trail with zero life can't draw a streak from the old spot to the muzzle when the
  // bullet is reused.
  if (trail) {
    trail->Clear();
    trail->time = 0;
  }
  hasHit_ = false;
}

void GunBullet::ShowLook() {
  if (sg::Transform* look = transform().GetChild(gunNumber)) look->gameObject().SetActive(true);
}

void GunBullet::HideLook() {
  if (sg::Transform* look = transform().GetChild(gunNumber)) look->gameObject().SetActive(false);
}

void GunBullet::Update() {
  transform().SetPosition(transform().position() + transform().forward() * moveSpeed * world().time().deltaTime);
}

void GunBullet::OnTriggerEnter(sg::Collider& other) {
  sg::Vector3 at = transform().position();
  if (other.CompareTag("pieces") && !hasHit_) {
    hasHit_ = true;
    Explode();
    if (AirWaveManager* m = Manager()) m->PlayHit(at, 1);
    gameObject().SetActive(false);
  }
  if (other.CompareTag("Ground") && !hasHit_) {
    if (AirWaveManager* m = Manager()) m->PlayDecalHit(at);
    gameObject().SetActive(false);
  }
  if (other.CompareTag("drop") && !hasHit_) {
    hasHit_ = true;
    if (AirWaveManager* m = Manager()) m->PlayHit(at, 0);
    gameObject().SetActive(false);
  }
}

void GunBullet::Explode() {
  sg::Vector3 at = transform().position();
  // The 0.5 radius only chooses which pieces are pushed; the reach of 100 goes to the force
  // itself. A chosen body leaves kinematic mode first, since a kinematic body doesn't respond to
  // forces.
  for (sg::Collider* c : sg::Physics::Of(world()).OverlapSphere(at, kPushRadius)) {
    if (!c->CompareTag("pieces")) continue;
    if (sg::Rigidbody* rb = c->attachedRigidbody()) {
      rb->isKinematic = false;
      rb->AddExplosionForce(kPushForce, at, kPushReach);
    }
  }
}

SG_REGISTER_COMPONENT(GunBullet)

}  // namespace game
