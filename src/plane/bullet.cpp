/*
 * Moves a reusable bullet forward and answers its contact with scenery, ground and drops. Its
 * state is prepared in OnEnable and cleared in OnDisable, so switching the object on and off is
 * what recycles it.
 */
#include "plane/bullet.h"

#include "plane/ai_manager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace game {

void bullet::Reflect(sg::TypeBuilder<bullet>& r) {
  r.Field("bulletPart", &bullet::bulletPart);
  r.Field("tR", &bullet::tR);
  r.Field("aM", &bullet::aM);
  r.Field("moveSpeed", &bullet::moveSpeed).Min(0);
  r.Field("isRocketEnemy", &bullet::isRocketEnemy);
  r.Field("bulletNo", &bullet::bulletNo).Min(0);
  r.Method("SetBullet", &bullet::SetBullet);
  r.Method("Explode", &bullet::Explode);
}

AIManager* bullet::Manager() const { return aM ? aM.get() : AIManager::Instance.get(); }

void bullet::OnEnable() {
  if (isRocketEnemy) return;
  if (bulletPart) bulletPart->Play();
  if (tR) {
    // Old trail points are dropped, otherwise a reused bullet would draw a streak from where it
    // last ended to its new start.
    tR->Clear();
    tR->time = kTrailSeconds;
  }
}

void bullet::OnDisable() {
  if (isRocketEnemy) return;
  if (bulletPart) bulletPart->Stop();
  if (tR) {
    tR->Clear();
    tR->time = 0;
  }
  isShoot_ = false;
}

void bullet::SetBullet() {
  // The visual is the child at index bulletNo. Call HideBullet before changing bulletNo, or the
  // previous visual stays on.
  if (sg::Transform* look = transform().GetChild(bulletNo)) look->gameObject().SetActive(true);
}

void bullet::HideBullet() {
  if (sg::Transform* look = transform().GetChild(bulletNo)) look->gameObject().SetActive(false);
}

void bullet::Update() {
  // At the default speed of 90 and a frame of 0.02 s this is a step of 1.8 units.
  transform().SetPosition(transform().position() + transform().forward() * moveSpeed * world().time().deltaTime);
}

void bullet::OnTriggerEnter(sg::Collider& other) {
  sg::Vector3 at = transform().position();
  if (other.CompareTag("pieces") && !isShoot_) {
    isShoot_ = true;
    Explode();
    if (AIManager* m = Manager()) m->PlayHit(at, 1);
    gameObject().SetActive(false);
  }
  if (other.CompareTag("Ground") && !isShoot_) {
    if (AIManager* m = Manager()) m->PlayDecalHit(at);
    gameObject().SetActive(false);
  }
  if (other.CompareTag("drop") && !isShoot_) {
    isShoot_ = true;
    if (AIManager* m = Manager()) m->PlayHit(at, 0);
    gameObject().SetActive(false);
  }
}

void bullet::Explode() {
  sg::Vector3 at = transform().position();
  // The small radius of 0.5 decides which pieces are pushed; the reach of 100 is only passed on to
  // the force. A body with several colliders in range is pushed once for each.
  for (sg::Collider* c : sg::Physics::Of(world()).OverlapSphere(at, kPushRadius)) {
    if (!c->CompareTag("pieces")) continue;
    if (sg::Rigidbody* rb = c->attachedRigidbody()) {
      rb->isKinematic = false;
      rb->AddExplosionForce(kPushForce, at, kPushReach);
    }
  }
}

SG_REGISTER_COMPONENT(bullet)

}  // namespace game
