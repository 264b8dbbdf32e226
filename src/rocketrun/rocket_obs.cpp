#include "rocketrun/rocket_obs.h"

#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "plane/ai_manager.h"
#include "plane/ai_plane.h"
#include "plane/shooter_cntrl.h"
#include "rocketrun/rings_parent.h"
#include "session/ingame_ui.h"
#include "session/scene_calls.h"

namespace game {

void rocketObs::Reflect(sg::TypeBuilder<rocketObs>& r) {
  r.Field("Rocket", &rocketObs::Rocket).Required();
  r.Field("Parent", &rocketObs::Parent);
  r.Field("moveTime", &rocketObs::moveTime).Min(0);
  r.Field("moveDelay", &rocketObs::moveDelay).Min(0);
  r.Field("moveFront", &rocketObs::moveFront);
  r.Field("canmove", &rocketObs::canmove);
  r.Field("isDone", &rocketObs::isDone);
  r.Field("rP", &rocketObs::rP);
  r.Field("isPlane", &rocketObs::isPlane);
  r.Field("moveSpeed", &rocketObs::moveSpeed);
  r.Field("FirePart", &rocketObs::FirePart);
  r.Field("tr", &rocketObs::tr);
  r.Field("aP", &rocketObs::aP);
  r.Method("ReleaseRocket", &rocketObs::ReleaseRocket);
  r.Method("DestroyRocket", &rocketObs::DestroyRocket);
  r.Validate([](rocketObs& m, sg::Validator& v) {
    if (!m.isPlane && !m.Parent) v.Error("Parent", "a course missile needs its launch point");
  });
}

void rocketObs::OnEnable() {
  if (!isPlane) Arm();
}

void rocketObs::Arm() {
  // Launch from the row's launch point, then fly free of the row (rows move on without it).
  // Placing it there directly rather than through the launch point: that may sit in a row that
  // is hidden until the swarm turns, and a parent switch would switch this object off and on.
  if (Parent) transform().SetPositionAndRotation(Parent->position(), Parent->rotation());
  if (transform().parent()) transform().SetParent(nullptr, true);
  canmove = true;
  isDone = false;
  if (moveFront) ReleaseRocket();
  else Invoke("ReleaseRocket", moveDelay);
}

void rocketObs::ReleaseRocket() {
  if (!Rocket) return;
  sg::Tweens& tw = sg::Tweens::Of(world());
  tw.KillTarget(*Rocket);
  if (auto* ui = IngameUI::Instance.get()) ui->Rocket(true);
  sg::Vector3 at = Rocket->position();
  sg::TweenHandle flight;
  if (!moveFront) {
    flight = tw.MoveY(*Rocket, at.y + kRiseHeight, moveTime);
  } else {
    flight = tw.MoveZ(*Rocket, at.z - kFrontDistance, moveTime);
    moveFront = false;
  }
  flight.OnComplete([this] { EndFlight(); });
}

void rocketObs::EndFlight() {
  gameObject().SetActive(false);
  if (auto* ui = IngameUI::Instance.get()) ui->Rocket(false);
  if (Rocket) Rocket->SetLocalPosition(sg::Vector3::zero());
}

void rocketObs::DestroyRocket() {
  // Stop the flight too, so its end does not hide the warning of a later missile.
  if (Rocket) {
    sg::Tweens::Of(world()).KillTarget(*Rocket);
    Rocket->SetLocalPosition(sg::Vector3::zero());
  }
  CancelInvoke("ReleaseRocket");
  gameObject().SetActive(false);
}

void rocketObs::Start() {
  if (!isPlane || planeStarted_) return;
  planeStarted_ = true;
  if (aP) {
    waves_ = aP->aM ? aP->aM : AIManager::Instance;
    gun_ = aP->sC;
    damage_ = aP->damage;
  }
  if (FirePart) FirePart->SetActive(true);
  transform().SetParent(nullptr, true);
  if (tr) tr->SetEnabled(true);
  if (sg::Camera* cam = sg::Camera::main(world())) mainCam = &cam->transform();
  canmove = true;
}

void rocketObs::Update() {
  if (!isPlane || !canmove || !mainCam) return;
  sg::Vector3 target = mainCam->position();
  transform().SetPosition(
      sg::Vector3::MoveTowards(transform().position(), target, moveSpeed * world().time().deltaTime));
  transform().LookAt(target);
}

void rocketObs::OnTriggerEnter(sg::Collider& other) {
  if (!canmove) return;
  if (!isPlane) {
    if (other.CompareTag("Player")) isDone = true;
    return;
  }
  if (other.CompareTag("Player")) {
    if (isDone) return;
    isDone = true;
    if (aP) aP->Kill();
    else HitPlayerWithoutPlane();
  } else if (other.CompareTag("bullet")) {
    // The plane plays the hit and counts a rocket shot down in flight against its wave.
    if (health != 0) {
      health -= 1;
      if (aP) aP->RocetHit(transform().position(), false, canmove);
      else ShotDownWithoutPlane(false);
    } else {
      if (aP) aP->RocetHit(transform().position(), true, canmove);
      else ShotDownWithoutPlane(true);
      gameObject().SetActive(false);
    }
  }
}

// As the plane's Kill: the gun takes the damage and the wave counts the rocket as ended.
void rocketObs::HitPlayerWithoutPlane() {
  if (gun_) gun_->Hurt(damage_);
  if (waves_) waves_->CheckWave(transform().position());
}

// As the plane's RocetHit.
void rocketObs::ShotDownWithoutPlane(bool isDead) {
  AIManager* waves = waves_.get();
  if (!waves) return;
  if (!isDead) return waves->PlayHit(transform().position(), 1);
  if (canmove) waves->CheckRocketWave(transform().position());
  waves->PlayRocketHit(transform().position());
}

SG_REGISTER_COMPONENT(rocketObs)

}  // namespace game
