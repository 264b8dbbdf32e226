/*
 * Flies a thrown object at the player and resolves the hit, by the same steps as Throwable but
 * through gamemanager, IngameUI and pluginScript; a change to one class does not reach the other.
 * OnEnable arms it and schedules SlowDown, Update homes in on the player, and OnTriggerEnter
 * passes the end to ShotDown or ReachPlayer. Either way the object is switched off.
 */
#include "boss/throwobjects.h"

#include "boss/boss.h"
#include "plane/ai_manager.h"
#include "plane/plane_cntrlr.h"
#include "plane/shooter_cntrl.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "services/plugin_script.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"

namespace game {

void throwobjects::Reflect(sg::TypeBuilder<throwobjects>& r) {
  r.Field("playerPos", &throwobjects::playerPos);
  r.Field("redSPeed", &throwobjects::redSPeed).Min(0);
  r.Field("rotSpeed", &throwobjects::rotSpeed);
  r.Field("isRoket", &throwobjects::isRoket);
  r.Field("bS", &throwobjects::bS);
  r.Field("aM", &throwobjects::aM);
  r.Field("sC", &throwobjects::sC);
  r.Field("canHit", &throwobjects::canHit);
  r.Method("SlowDown", &throwobjects::SlowDown);
}

int throwobjects::LevelIndex() {
  // Without the in-game UI the level counts as 0.
  IngameUI* ui = IngameUI::Instance.get();
  return ui ? ui->levelNoPref : 0;
}

void throwobjects::OnEnable() {
  canHit = true;
  Invoke("SlowDown", kSlowDelay);
}

void throwobjects::SlowDown() {
  if (LevelIndex() == kGentleLevel) {
    // Replaces the configured speed too, not only the current one.
    redSPeed = kGentleSpeed;
    speed_ = kGentleSpeed;
  } else {
    speed_ = redSPeed;
  }
}

void throwobjects::Update() {
  if (!playerPos) return;
  sg::Transform& t = transform();
  // The target is read afresh every frame, so the object follows a moving player.
  sg::Vector3 target = playerPos->position();
  sg::Vector3 to = target - t.position();
  float step = speed_ * world().time().deltaTime;
  float d = to.magnitude();
  // Landing exactly on the target when it is within one step avoids overshooting, and avoids
  // dividing by a distance of 0.
  t.SetPosition(d <= step ? target : t.position() + to * (step / d));
  if (isRoket) {
    if ((target - t.position()).magnitude() > 1e-4f) t.LookAt(target);
  } else {
    t.Rotate(sg::Vector3(0, 0, rotSpeed * world().time().deltaTime), sg::Space::Self);
  }
}

void throwobjects::OnTriggerEnter(sg::Collider& other) {
  if (other.CompareTag("bullet") && canHit) {
    sg::Vector3 at = other.transform().position();
    // A bullet that finds health left only takes one point; the bullet after the last point shoots
    // the object down.
    if (health_ > 0) {
      if (aM) aM->PlayHit(at, kBlastSound);
      health_ -= 1;
    } else {
      ShotDown(at);
    }
  }
  if (other.CompareTag("Player") && !isDone_) {
    // This latch lets one throw reach the player once, however many player colliders it touches.
    isDone_ = true;
    ReachPlayer();
  }
}

void throwobjects::ShotDown(sg::Vector3 at) {
  // Closed first, so that further bullets touching the object can't cost the boss health again.
  canHit = false;
  if (bS) bS->ReduceHealth(Boss::kThrownHit);
  if (aM) aM->PlayBlast(at);
  if (gamemanager* gm = gamemanager::Instance.get()) {
    gm->BlastSlowMo();
    if (bS) gm->Shake(bS->transform().position());
  }
  if (aM) aM->ShowBossKill(transform().position(), Boss::kThrownHit);
  gameObject().SetActive(false);
}

void throwobjects::ReachPlayer() {
  // With no boss, the gentle level's throw simply vanishes. With one, the boss decides through
  // TakeHarmlessThrow, and a false answer lets the throw do harm.
  if (LevelIndex() == kGentleLevel && (!bS || bS->TakeHarmlessThrow())) {
    gameObject().SetActive(false);
    return;
  }
  ShooterCntrl* gun = sC.get();
  gamemanager* gm = gamemanager::Instance.get();
  if (!gun && gm && gm->sC) gun = gm->sC->GetComponent<ShooterCntrl>();
  sg::Vector3 here = transform().position();
  // The call is more than a test: it charges the hit to the player's plane, so it must run once
  // per throw. A true result takes the branch that fails the level.
  if (gun && gun->ReduceBossPlane()) {
    gun->Hurt(100);
    if (aM) aM->PlayBlast(here);
    if (gm) {
      gm->BlastSlowMo();
      if (bS) gm->Shake(bS->transform().position());
    }
    if (aM) aM->ShowBossKill(here, 0);
    // isEventCalled is kept on the shared manager, so later throws don't report the failure again.
    // Without that manager nothing is reported.
    if (aM && !aM->isEventCalled) {
      aM->isEventCalled = true;
      if (pluginScript* ps = pluginScript::Instance.get()) ps->OptionalLevelFailed(LevelIndex() + 1);
    }
  } else {
    if (aM) aM->PlayBlast(here);
    if (gm && bS) gm->Shake(bS->transform().position());
  }
  gameObject().SetActive(false);
  // Runs for harmful throws whether or not they fail the level; the harmless return above skips
  // it.
  if (bS && bS->pC && bS->pC->bossFightRotateAnim) bS->pC->bossFightRotateAnim->SetEnabled(false);
}

SG_REGISTER_COMPONENT(throwobjects)

}  // namespace game
