/*
 * Runs one ground person from walking to rag doll and, for defend enemies, back again. Awake
 * records the resting pose of the bodies and Start freezes them; Update then roams between points
 * or feeds reachpos to the agent until isDone_ is set. A kill frees the bodies, greys the mesh,
 * reports itself and schedules DisableObj, which destroys the person or, while the defend
 * manager's totalPeople lasts, sends it in again through StartFight. Defend kills report to dF,
 * bullet and blast kills to aM.
 */
#include "defend/enemyscript.h"

#include <algorithm>

#include "defend/defendmanager.h"
#include "finale/end_part.h"
#include "plane/ai_manager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "services/audio_manager.h"

namespace game {

namespace {
constexpr sg::Color kDeadGrey{0.5f, 0.5f, 0.5f, 1};
constexpr sg::Color kFlashWhite{1, 1, 1, 1};
constexpr float kGreySeconds = 0.5f, kThrownGreySeconds = 1, kFlashSeconds = 0.2f;
constexpr float kShakeSeconds = 0.5f, kShakeStrength = 0.6f, kShakeRandomness = 50;
constexpr int kShakeVibrato = 5;
// Bullets and blasts of the shooting levels.
constexpr float kKillUpForce = 10;
constexpr float kBulletPower = 1000, kBulletRadius = 700;
constexpr float kBlastPower = 100, kBlastRadius = 70;
// People thrown down by a breaking building: rocket-level people and the others.
constexpr float kRocketThrowUp = 110, kRocketThrowPower = 800, kRocketThrowRadius = 200;
constexpr float kThrowUp = 100, kThrowPower = 500, kThrowRadius = 20;

void PlayDie() {
  if (AudioManager* am = AudioManager::instance.get()) am->PlayDie();
}
}  // namespace

void enemyscript::Reflect(sg::TypeBuilder<enemyscript>& r) {
  r.Field("rb", &enemyscript::rb);
  r.Field("anim", &enemyscript::anim);
  r.Field("isRoaming", &enemyscript::isRoaming);
  r.Field("movePos", &enemyscript::movePos);
  r.Field("moveSpeed", &enemyscript::moveSpeed).Min(0);
  r.Field("mesh", &enemyscript::mesh);
  r.Field("aM", &enemyscript::aM);
  r.Field("isDead", &enemyscript::isDead);
  r.Field("isDefend", &enemyscript::isDefend);
  r.Field("canMove", &enemyscript::canMove);
  r.Field("reachpos", &enemyscript::reachpos);
  r.Field("isOff", &enemyscript::isOff);
  r.Field("Ai", &enemyscript::Ai);
  r.Field("startColr", &enemyscript::startColr);
  r.Field("dF", &enemyscript::dF);
  r.Field("HitParticle", &enemyscript::HitParticle);
  // For a defend enemy the stored value is replaced in Start by what SetVariant gets from dF.
  r.Field("VarNo", &enemyscript::VarNo).Range(0, 2);
  r.Field("damages", &enemyscript::damages).Min(0);
  r.Field("health", &enemyscript::health).Min(0);
  r.Field("varMat", &enemyscript::varMat);
  r.Field("controller", &enemyscript::controller);
  r.Field("helmet", &enemyscript::helmet);
  r.Field("animNo", &enemyscript::animNo).Min(0);
  r.Field("isRocketLevel", &enemyscript::isRocketLevel);
  r.Field("eP", &enemyscript::eP);
  r.Field("emojiePos", &enemyscript::emojiePos);
  r.Field("status", &enemyscript::status);
  r.Method("Punch", &enemyscript::Punch);
  r.Method("DisableObj", &enemyscript::DisableObj);
  r.Method("Revive", &enemyscript::Revive);
  r.Method("SmileEnemies", &enemyscript::SmileEnemies);
  r.Method("Win", &enemyscript::Win);
  r.Method("ChangemovePos", &enemyscript::ChangemovePos);
  r.Method("Movement", &enemyscript::Movement);
  // One entry per list is enough, since HealthOf and Punch clamp the variant to the last entry.
  r.Validate([](enemyscript& e, sg::Validator& v) {
    if (!e.isDefend) return;
    if (e.health.empty()) v.Error("health", "a defend enemy needs the hits of at least variant 0");
    if (e.damages.empty()) v.Error("damages", "a defend enemy needs the punch damage of at least variant 0");
    if (!e.reachpos) v.Error("reachpos", "a defend enemy needs a reach point");
  });
}

void enemyscript::Awake() {
  // The rag doll's resting pose, which an animated skeleton would take back when it stands up.
  restPose_.clear();
  // Local poses are kept, so the body can be put back together wherever the person stands by then.
  for (auto& body : rb)
    if (body) restPose_.push_back({&body->transform(), body->transform().localPosition(), body->transform().localRotation()});
}

void enemyscript::Start() {
  setUp_ = true;
  // The offset is applied in the parent's space, so it must come before the detaching. Once
  // detached, the point no longer moves with its former parent and stays a fixed goal.
  if (isDefend && reachpos) {
    sg::Transform& reach = *reachpos;
    sg::Vector3 p = reach.localPosition();
    reach.SetLocalPosition({p.x, p.y, p.z + kReachAhead});
    reach.SetParent(nullptr, true);
  }
  if (isDefend) SetVariant(true);
  IsKinematic(true);
  if (isRoaming) {
    if (anim) anim->SetBool(isRocketLevel ? "walk" : "Run", true);
    delayTimer_ = 0;
  }
  if (isRocketLevel) {
    moveSpeed = kRocketLevelSpeed;
    if (anim) anim->SetInteger("animno", animNo);
  }
  if (!aM && AIManager::Instance) aM = AIManager::Instance;
}

// A variant past the end uses the last entry: with health {1, 3}, variant 2 reads index 1 and gets
// 3. An empty list gives one hit.
float enemyscript::HealthOf(int variant) const {
  if (health.empty()) return 1;
  return health[static_cast<std::size_t>(std::clamp(variant, 0, static_cast<int>(health.size()) - 1))];
}

void enemyscript::Trigger(const std::string& name) {
  if (anim) anim->SetTrigger(name);
}

// Variant 0 keeps the scene's look, speed and scale. The controller and varMat lists have no entry
// for it, so variant 1 reads index 0 and variant 2 index 1, while helmet is indexed by the variant
// itself. Missing entries are skipped.
void enemyscript::SetVariant(bool isStart) {
  VarNo = dF ? std::clamp(dF->SetVar(), 0, 2) : 0;
  currentHealth_ = HealthOf(0);
  auto entry = [](const auto& v, std::size_t i) { return i < v.size() ? v[i] : nullptr; };
  if (VarNo == 2) {
    if (anim && entry(controller, 1)) anim->SetRuntimeAnimatorController(entry(controller, 1));
    if (mesh && entry(varMat, 1)) mesh->SetMaterial(entry(varMat, 1));
    if (Ai) Ai->speed = kVariant2Speed;
    currentHealth_ = HealthOf(2);
  } else if (VarNo == 1) {
    if (mesh && entry(varMat, 0)) mesh->SetMaterial(entry(varMat, 0));
    if (anim && entry(controller, 0)) anim->SetRuntimeAnimatorController(entry(controller, 0));
    transform().SetLocalScale(sg::Vector3::one() * kVariant1Scale);
    if (Ai) Ai->speed = kVariant1Speed;
    currentHealth_ = HealthOf(1);
  }
  if (VarNo < static_cast<int>(helmet.size()) && helmet[static_cast<std::size_t>(VarNo)])
    helmet[static_cast<std::size_t>(VarNo)]->SetActive(true);
  if (isOff) Trigger("walk");
  else if (anim) anim->SetInteger("animno", world().random().Range(0, kIdlePoses));
  // Read after the variant's material is in place, so that StartFight later restores the variant's
  // colour and not the one from the scene.
  if (isStart)
    if (sg::Material* m = BodyMaterial()) startColr = m->color;
  if (mesh) mesh->SetEnabled(true);
}

// Per frame -----------------------------------------------------------------------------------

void enemyscript::Update() {
  if (isDead) return;
  if (isRoaming) {
    const float dt = world().time().deltaTime;
    // A new point is drawn when the timer runs out, even halfway to the old one, and also on
    // arrival, which leaves the timer running. Start zeroes the timer, so the first frame draws at
    // once.
    if (delayTimer_ <= 0) {
      ChangemovePos();
      delayTimer_ = world().random().Range(kRoamMin, kRoamMax);
    } else {
      delayTimer_ -= dt;
    }
    if (!runPos_) return;
    sg::Transform& t = transform();
    sg::Vector3 target = runPos_->position();
    t.SetPosition(sg::Vector3::MoveTowards(t.position(), target, moveSpeed * dt));
    dis_ = sg::Vector3::Distance(t.position(), target);
    if (dis_ <= kArrived) ChangemovePos();
    if (runPos_) {
      sg::Vector3 look = runPos_->position();
      // When the person stands on its target there is no direction to look in, so the old facing
      // is kept.
      if (sg::Vector3::Distance(look, t.position()) > 1e-4f) t.LookAt(look);
    }
    return;
  }
  if (isDefend && canMove) Movement();
}

void enemyscript::Movement() {
  if (isDone_ || !Ai || !reachpos || !Ai->isActiveAndEnabled()) return;
  Ai->SetDestination(reachpos->position());
}

void enemyscript::ChangemovePos() {
  if (movePos.empty()) return;
  runPos_ = movePos[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(movePos.size())))];
}

// Defend enemy --------------------------------------------------------------------------------

void enemyscript::StartFight(sg::Vector3 p) {
  CancelInvoke("DisableObj");
  isDone_ = false;
  isDead = false;
  canMove = true;
  gameObject().SetTag("enemy");
  SetBodyColor(startColr);
  if (anim) anim->SetEnabled(true);
  if (isRepeat_) transform().SetPosition(p);
  else isRepeat_ = true;  // the first start leaves the person where the scene placed it
  IsKinematic(true);
  gameObject().SetActive(true);
  Trigger("walk");
}

void enemyscript::OnTriggerEnter(sg::Collider& other) {
  if (other.gameObject().CompareTag("wall")) {
    if (!isDefend || isDone_) return;
    if (Ai) Ai->isStopped = true;
    // Ends the calls to SetDestination from Movement while the enemy punches.
    isDone_ = true;
    Trigger("punch");
    return;
  }
  // A defend enemy at the gate has isDone set, so bullets pass it by.
  if (other.gameObject().CompareTag("bullet") && !isDone_) {
    // Set before the kill, so a second bullet touching the falling body does not count it again.
    isDone_ = true;
    BulletKill(other.transform().position());
  }
}

void enemyscript::OnTriggerExit(sg::Collider& other) {
  if (!isDefend || !other.gameObject().CompareTag("wall")) return;
  if (Ai) Ai->isStopped = true;
  Trigger("walk");
}

void enemyscript::Punch() {
  if (dF && !damages.empty())
    dF->ReduceHealth(damages[static_cast<std::size_t>(std::clamp(VarNo, 0, static_cast<int>(damages.size()) - 1))]);
  if (HitParticle) HitParticle->Play();
}

// Each call takes one hit, whatever the power. With health 3, the first two calls leave 2 and 1
// and only flash; the third reaches 0 and kills. Removing the "enemy" tag makes the kill happen
// once, as later hits on the body fail the tag test.
void enemyscript::DefendKill(sg::Vector3 pos, float upforce, float power, float radius) {
  currentHealth_ -= 1;
  if (currentHealth_ <= 0 && gameObject().CompareTag("enemy")) {
    gameObject().SetTag("Untagged");
    if (anim) anim->SetEnabled(false);
    ThrowBodies(upforce, power, pos, radius);
    TweenBodyColor(kDeadGrey, kGreySeconds);
    sg::Vector3 at = transform().position();
    if (dF) {
      dF->AddKillWholeCount(1);
      dF->ShowBonusBlastKill(1, at);
    }
    isDead = true;
    Invoke("DisableObj", kDefendDisableDelay);
    PlayDie();
    // Asked after the kill has been reported and isDead set, so this enemy is already down when
    // the win is judged.
    if (dF) dF->CheckWin();
    status = "Killed";
    canMove = false;
    if (Ai) Ai->isStopped = true;
    return;
  }
  // It survives, or it is already down: a flash and a shake, nothing counted.
  sg::Tweens& tw = sg::Tweens::Of(world());
  TweenBodyColor(kFlashWhite, kFlashSeconds, true);
  sg::Transform& t = transform();
  float s = t.localScale().x;
  sg::Ref<sg::Transform> self(&t);
  // Writes back the uniform scale read before this shake, taking x for all axes. The reference is
  // tested because the enemy may have been destroyed while the shake ran.
  tw.ShakeScale(t, kShakeSeconds, kShakeStrength, kShakeVibrato, kShakeRandomness, true).OnComplete([self, s] {
    if (self) self->SetLocalScale(sg::Vector3::one() * s);
  });
}

// totalPeople is the reserve still to come: with 2 left, two bodies return and the third is
// destroyed. The variant is kept, not drawn again.
void enemyscript::DisableObj() {
  if (isDefend && dF && dF->totalPeople > 0) {
    gameObject().SetActive(false);
    gameObject().SetActive(true);
    // The agent is off while StartFight moves the body, and gets its destination only after it is
    // back on at the new spot.
    if (Ai) Ai->SetEnabled(false);
    StartFight(dF->SetEnemyPos());
    dF->totalPeople -= 1;
    if (Ai) {
      Ai->isStopped = false;
      Ai->SetEnabled(true);
    }
    // The old count is at or below zero after a kill, so without this the first hit would kill
    // again.
    currentHealth_ = HealthOf(VarNo);
    if (Ai && reachpos) Ai->SetDestination(reachpos->position());
    isDone_ = false;
  } else {
    world().Destroy(&gameObject());
  }
  isOff = true;
}

// Rag doll ------------------------------------------------------------------------------------

void enemyscript::IsKinematic(bool yes, sg::Vector3 pos) {
  if (yes) {
    for (auto& body : rb)
      if (body) body->isKinematic = true;
    for (auto& p : restPose_)
      if (p.t) {
        p.t->SetLocalPosition(p.position);
        p.t->SetLocalRotation(p.rotation);
      }
    return;
  }
  moveSpeed = 0;
  if (anim) anim->SetEnabled(false);
  if (isRocketLevel) ThrowBodies(kRocketThrowUp, kRocketThrowPower, pos, kRocketThrowRadius);
  else ThrowBodies(kThrowUp, kThrowPower, pos, kThrowRadius);
  PlayDie();
  if (isRocketLevel && eP && emojiePos) eP->SetEmojies(*emojiePos, true);
  TweenBodyColor(kDeadGrey, kThrownGreySeconds);
  isRoaming = false;
}

// Callers disable the animator first, or it would keep posing the bones. Each body must leave
// kinematic mode before the pushes, since kinematic bodies ignore forces.
void enemyscript::ThrowBodies(float upforce, float power, sg::Vector3 from, float radius) {
  for (auto& body : rb) {
    if (!body) continue;
    body->isKinematic = false;
    body->AddForce(sg::Vector3::up() * upforce, sg::ForceMode::Impulse);
    body->AddExplosionForce(power, from, radius);
  }
}

// Every call reports a kill when aM is set, so a caller has to rule out a second one;
// OnTriggerEnter does it with isDone_.
void enemyscript::FallWithBlast(sg::Vector3 pos, float power, float radius, float disableDelay) {
  if (anim) anim->SetEnabled(false);
  ThrowBodies(kKillUpForce, power, pos, radius);
  TweenBodyColor(kDeadGrey, kGreySeconds);
  moveSpeed = 0;
  if (aM) {
    aM->AddKillWholeCount(1);
    aM->ShowBonusBlastKill(1, transform().position());
  }
  isDead = true;
  Invoke("DisableObj", disableDelay);
}

void enemyscript::BulletKill(sg::Vector3 pos) {
  FallWithBlast(pos, kBulletPower, kBulletRadius, kKillDisableDelay);
  PlayDie();
}

void enemyscript::BlastKill(sg::Vector3 pos) {
  FallWithBlast(pos, kBlastPower, kBlastRadius, kKillDisableDelay);
  if (Ai) Ai->SetEnabled(false);
  PlayDie();
}

void enemyscript::Revive() {
  isDead = false;
  IsKinematic(true);
  if (anim) anim->SetEnabled(true);
  // Only SetVariant reads startColr from the mesh, so for people who are not defend enemies this
  // is the value stored in the field.
  SetBodyColor(startColr);
  if (isRoaming) {
    if (anim) anim->SetBool(isRocketLevel ? "walk" : "Run", true);
    delayTimer_ = 0;
    // The fall set the speed to zero, so a roamer would otherwise run on the spot.
    moveSpeed = kRocketLevelSpeed;
  }
}

void enemyscript::SmileEnemies() {
  if (!isRocketLevel) return;
  if (eP && emojiePos) eP->SetEmojies(*emojiePos, false);
  Win();
}

void enemyscript::Win() {
  if (anim) {
    // The dance number goes in before the trigger, so it is already set when the animator reacts.
    anim->SetInteger("danceno", world().random().Range(0, kDances));
    anim->SetTrigger("dance");
  }
  transform().SetLocalRotation(sg::Quaternion::identity());
}

// Body colour ---------------------------------------------------------------------------------

sg::Material* enemyscript::BodyMaterial() const { return mesh ? &mesh->material() : nullptr; }

void enemyscript::SetBodyColor(sg::Color c) {
  if (!mesh) return;
  // A fade still running would overwrite the new colour on its next step.
  sg::Tweens::Of(world()).KillTarget(*mesh);
  mesh->material().color = c;
}

void enemyscript::TweenBodyColor(sg::Color to, float seconds, bool andBack) {
  if (!mesh) return;
  sg::MeshRenderer* m = mesh.get();
  sg::Tweens& tw = sg::Tweens::Of(world());
  tw.KillTarget(*m);
  auto h = tw.To<sg::Color>(*m, [m] { return m->material().color; }, [m](sg::Color c) { m->material().color = c; }, to,
                            seconds);
  // Two yoyo loops go out and back, so a 0.2 second flash takes 0.4 seconds and ends on the colour
  // it started from.
  if (andBack) h.SetLoops(2, sg::LoopType::Yoyo);
}

SG_REGISTER_COMPONENT(enemyscript)

}  // namespace game
