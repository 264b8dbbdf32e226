#include "fight/troops.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "fight/fight_bomb.h"
#include "fight/fight_collider.h"
#include "fight/fightmanager.h"
#include "fight/fightspawner.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "session/class_wide.h"

namespace game {

namespace {
constexpr sg::Color kFallenGrey{0.5f, 0.5f, 0.5f, 1};
constexpr const char* kPlayerTag = "Player";
constexpr const char* kEnemyTag = "enemy";
constexpr const char* kTriggers[] = {"walk", "punch", "win"};

template <typename T>
const T* Entry(const std::vector<T>& v, int i) {
  // An index outside the table gives null, so a variant table may stay empty and the caller then
  // keeps the value it already has.
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<std::size_t>(i)] : nullptr;
}
}  // namespace

troops::ClassWideFlags& troops::flags(sg::World& world) { return ClassWide<ClassWideFlags>(world); }

void troops::Reflect(sg::TypeBuilder<troops>& r) {
  r.Field("basePos", &troops::basePos);
  r.Field("AI", &troops::AI).Required();
  r.Field("speed", &troops::speed).Min(0);
  r.Field("damage", &troops::damage);
  r.Field("anim", &troops::anim).Required();
  r.Field("enemyName", &troops::enemyName);
  r.Field("health", &troops::health).Min(0);
  r.Field("skin", &troops::skin);
  r.Field("fM", &troops::fM);
  r.Field("hitDistance", &troops::hitDistance);
  r.Field("isDead", &troops::isDead);
  r.Field("currVarObj", &troops::currVarObj);
  r.Field("currPlayer", &troops::currPlayer);
  r.Field("hitParticlepos", &troops::hitParticlepos);
  r.Field("isBaseAttack", &troops::isBaseAttack);
  r.Field("enemyDis", &troops::enemyDis);
  r.Field("Enemyskin", &troops::Enemyskin);
  r.Field("animCntrl", &troops::animCntrl);
  r.Field("animAvatar", &troops::animAvatar);
  r.Field("enemyhealth", &troops::enemyhealth).Min(0);
  r.Field("enemyBodies", &troops::enemyBodies).Required();
  r.Field("obstacleRadius", &troops::obstacleRadius).Min(0);
  r.Field("EnemyHitDistance", &troops::EnemyHitDistance);
  r.Field("variant", &troops::variant).Range(0, fightmanager::kVariants - 1);
  r.Field("stopPunch", &troops::stopPunch);
  r.Field("fBomb", &troops::fBomb);
  r.Field("bombPos", &troops::bombPos);
  r.Field("rateOfFire", &troops::rateOfFire).Min(0);
  r.Field("delayTimer", &troops::delayTimer);
  r.Field("isKilled", &troops::isKilled);
  r.Field("isEnemy", &troops::isEnemy);
  r.Method("Punch", &troops::Punch);
  r.Method("ThrowBomb", &troops::ThrowBomb);
  r.Method("SetAnim", &troops::SetAnim);
  r.Method("ResetRateOfFire", &troops::ResetRateOfFire);
  r.Method("StartRateOFFire", &troops::StartRateOFFire);
  r.Method("AttackBase", &troops::AttackBase);
  r.Method("ResetTroops", &troops::ResetTroops);
  r.Method("SetVariants", &troops::SetVariants);
  r.Method("ResetPos", &troops::ResetPos);
  // An empty variant table passes, but a partly filled one does not: with three bodies, two
  // entries in enemyhealth are reported, because variant 2 would otherwise keep the health of the
  // variant worn before.
  r.Validate([](troops& t, sg::Validator& v) {
    if (t.enemyBodies.empty()) v.Error("enemyBodies", "a troop needs the body of at least variant 0");
    for (auto& b : t.enemyBodies)
      if (!b) {
        v.Error("enemyBodies", "every entry must name a body");
        break;
      }
    const std::size_t n = t.enemyBodies.size();
    auto same = [&](const char* field, std::size_t size) {
      if (size != 0 && size != n) v.Error(field, "needs one entry per body (" + std::to_string(n) + ")");
    };
    same("Enemyskin", t.Enemyskin.size());
    same("animCntrl", t.animCntrl.size());
    same("enemyhealth", t.enemyhealth.size());
    same("obstacleRadius", t.obstacleRadius.size());
    same("EnemyHitDistance", t.EnemyHitDistance.size());
  });
}

// Life ------------------------------------------------------------------------------------------

void troops::Awake() {
  // The rag doll's resting pose, taken back when a fallen troop is put together again.
  restPose_.clear();
  // Hidden bodies are included, since a later SetVariants may show them. The poses are local, so
  // they still fit after the troop has moved across the field.
  for (auto& body : enemyBodies) {
    if (!body) continue;
    for (sg::Rigidbody* piece : body->gameObject().GetComponentsInChildren<sg::Rigidbody>(true))
      restPose_.push_back({&piece->transform(), piece->transform().localPosition(), piece->transform().localRotation()});
  }
}

void troops::Start() {
  if (currVarObj)
    sg::Tweens::Of(world()).PunchScale(*currVarObj, sg::Vector3::one() * kArrivePunch, kArrivePunchSeconds,
                                       kArrivePunchVibrato, kArrivePunchElasticity);
  // The first-frame reset keeps the foe its spawn gave it (an attacker at the sender's base).
  sg::Ref<troops> target = currentEnemy;
  // ResetTroops clears currentEnemy, so the foe has to be carried across the call in a local.
  ResetTroops();
  currentEnemy = target;
}

// Clears the other two triggers before setting the one asked for. The names are compared as text,
// so equal strings at different addresses still match.
void troops::Trigger(const char* name) {
  if (!anim) return;
  // Several calls in one frame (a reset, then a contact) leave only the last asked for.
  for (const char* other : kTriggers)
    if (std::strcmp(other, name) != 0) anim->ResetTrigger(other);
  anim->SetTrigger(name);
}

// ResetTroops goes first because it clears the foe and the flags set further down. SetVariants
// must come before TakeSide, which puts the material on skin, and skin is replaced by the chosen
// variant's renderer.
void troops::Spawn(sg::Vector3 Pos, bool enemy, fightspawner* baseP, std::shared_ptr<sg::Material> mat,
                   fightspawner* cFs) {
  const int top = fM ? fM->hostageVariantPref : 0;
  // The upper end is exclusive: with hostageVariantPref at 1 the draw is 0 or 1. SetVariants
  // lowers a number that has no body.
  variant = world().random().Range(0, top + 1);
  ResetTroops();
  SetVariants(variant);
  TakeSide(enemy, baseP, std::move(mat));
  Place(Pos);
  CurrentfS = cFs;
  isDead = false;
  if (cFs && !cFs->eTroopList.empty()) currentEnemy = cFs->SetEnemyTarget();
  // An enemy sent out takes one from playerPower, and Dead adds one when an enemy falls, so the
  // two cancel out.
  if (fM) fM->playerPower -= 1;
}

// Same order as Spawn, but the caller picks the variant and no foe is given; the troop gets one
// later from a trigger contact. The one added to playerPower is taken off again by Dead.
void troops::PlayerSpawn(sg::Vector3 Pos, bool enemy, fightspawner* baseP, std::shared_ptr<sg::Material> mat, int var) {
  variant = var;
  ResetTroops();
  SetVariants(variant);
  TakeSide(enemy, baseP, std::move(mat));
  Place(Pos);
  CurrentfS = nullptr;
  isDead = false;
  if (fM) fM->playerPower += 1;
}

// Changes the own tag and the hunted tag together, and copies the latter to the child sensors,
// hidden ones too; a sensor left behind would go on looking for the former side. Without a base,
// basePos is null and Move sets no destination.
void troops::TakeSide(bool enemy, fightspawner* baseP, std::shared_ptr<sg::Material> mat) {
  isEnemy = enemy;
  enemyName = enemy ? kPlayerTag : kEnemyTag;
  gameObject().SetTag(enemy ? kEnemyTag : kPlayerTag);
  for (FightCollider* sensor : GetComponentsInChildren<FightCollider>(true)) sensor->enemyName = enemyName;
  basePos = baseP ? &baseP->transform() : nullptr;
  fS = baseP;
  if (skin && mat) skin->SetMaterial(std::move(mat));
}

void troops::Place(sg::Vector3 Pos) {
  // Withdraws the troop from those isRemoved reports as free, before it is shown again.
  removed_ = false;
  sg::Transform& t = transform();
  t.SetPosition(Pos + sg::Vector3(world().random().Range(-kSpawnSpread, kSpawnSpread), 0, 0));
  gameObject().SetActive(true);
  if (basePos) {
    // The base's point is taken at the troop's own height, so the troop turns without tilting.
    // When the two points coincide there is no direction to look in, and the turn is left out.
    sg::Vector3 look = basePos->position();
    look.y = t.position().y;
    if (sg::Vector3::Distance(look, t.position()) > 1e-4f) t.LookAt(look);
  }
}

// Undoes what a fall or a won fight left behind: the disabled agent, the changed walking speed,
// the flags and the foe. Health is not refilled here; that happens in SetVariants.
void troops::ResetTroops() {
  if (AI) {
    if (!AI->enabled()) AI->SetEnabled(true);
    AI->speed = speed;
    AI->isStopped = false;
  }
  currentEnemy.reset();
  isDead = false;
  isKilled = false;
  isBaseAttack = false;
  stopPunch = false;
  Stopanim = false;
  delayTimer = 0;
  if (anim) {
    anim->SetEnabled(true);
    Trigger("walk");
  }
  CollectBodies();
}

void troops::CollectBodies() {
  rb.clear();
  // The troop's own body comes first: it never falls apart.
  sg::Rigidbody* own = GetComponent<sg::Rigidbody>();
  // IsKinematic starts its loop at index 1, so the troop's own body has to be in the list before
  // the pieces.
  if (own) rb.push_back(own);
  if (currVarObj)
    for (sg::Rigidbody* piece : currVarObj->gameObject().GetComponentsInChildren<sg::Rigidbody>(true))
      if (piece != own) rb.push_back(piece);
  // While the troop lives, the animation moves the pieces and physics must leave them alone;
  // IsKinematic lets them go at the fall.
  for (auto& body : rb)
    if (body) body->isKinematic = true;
}

// Puts on the body and values of one variant. The number is clamped to the bodies there are, so 5
// with three bodies becomes 2, and variant stores the clamped number. A table without an entry
// leaves the present value untouched.
void troops::SetVariants(int VarNo) {
  const int n = static_cast<int>(enemyBodies.size());
  if (n == 0) return;
  VarNo = std::clamp(VarNo, 0, n - 1);
  variant = VarNo;
  if (auto* s = Entry(Enemyskin, VarNo)) skin = *s;
  if (auto* c = Entry(animCntrl, VarNo); c && *c && anim) anim->SetRuntimeAnimatorController(*c);
  if (auto* h = Entry(enemyhealth, VarNo)) health = *h;
  if (auto* radius = Entry(obstacleRadius, VarNo); radius && AI) AI->radius = *radius;
  if (auto* d = Entry(EnemyHitDistance, VarNo)) hitDistance = *d;
  if (auto* a = Entry(animAvatar, VarNo); a && anim) anim->SetAvatar(*a);
  // The animator stays off while its controller, avatar and body are exchanged, and is switched on
  // again once the new body is in place.
  if (anim) anim->SetEnabled(false);
  // A troop sent out again wears one body: the other variants' are put away.
  for (int i = 0; i < n; ++i)
    if (i != VarNo && enemyBodies[static_cast<std::size_t>(i)])
      enemyBodies[static_cast<std::size_t>(i)]->gameObject().SetActive(false);
  if (sg::Transform* body = enemyBodies[static_cast<std::size_t>(VarNo)].get()) {
    currPlayer = body;
    currVarObj = body;
    // Passing false keeps the body's local placement, so it stands on the troop and not where it
    // was in the world.
    body->SetParent(&transform(), false);
    body->SetAsFirstSibling();
    body->gameObject().SetActive(true);
  }
  if (anim) anim->SetEnabled(true);
  // ResetTroops gathered the pieces of the body worn before, so the list has to be built again for
  // the new one.
  CollectBodies();
}

// Per frame -------------------------------------------------------------------------------------

void troops::Update() {
  const float dt = world().time().deltaTime;
  if (flags(world()).isgameOver) {
    // Once the fight is decided, enemies and fallen troops do nothing more here.
    if (isEnemy || isKilled) return;
    const bool walking = AI && AI->isActiveAndEnabled();
    // Stopanim lets the celebration start once. The destination is set from the following frame
    // on, and renewed each frame.
    if (!Stopanim) {
      // The player's troops celebrate, then walk home.
      Stopanim = true;
      if (walking) {
        AI->isStopped = false;
        AI->speed = kWinSpeed;
      }
      Trigger("win");
    } else if (walking && fS && fS->enemyBase) {
      AI->SetDestination(fS->enemyBase->transform().position());
    }
    return;
  }
  if (isKilled) return;
  if (!isBaseAttack) {
    Move();
    // The foe is read after Move, because Move may just have dropped it.
    if (troops* foe = currentEnemy.get()) {
      sg::Transform& t = transform();
      sg::Vector3 to = foe->transform().position() - t.position();
      to.y = 0;
      // Foes standing on the same spot give no direction to turn to. The turn covers a share of
      // the remaining angle: at 0.02 seconds per frame, 2 * 0.02 is 4 percent, so it slows down as
      // it closes in.
      if (to.sqrMagnitude() > 1e-6f)
        t.SetRotation(sg::Quaternion::Slerp(t.rotation(), sg::Quaternion::LookRotation(to), kTurnRate * dt));
    }
  } else if (variant == 2 && currentEnemy) {
    ThrowClock();
  }
}

// Paces the throws by delayTimer. With rateOfFire at 2, a walking thrower stops, asks for a throw
// and leaves the timer at 0; the next frame finds it standing, asks again and sets the timer to 2,
// which then counts down. ResetRateOfFire and StartRateOFFire can change the timer in between.
void troops::ThrowClock() {
  if (delayTimer <= 0) {
    delayTimer = rateOfFire;
    if (AI && AI->isActiveAndEnabled() && !AI->isStopped) {
      // Stops to throw, at once.
      AI->isStopped = true;
      delayTimer = 0;
    }
    Trigger("punch");
  } else {
    delayTimer -= world().time().deltaTime;
  }
}

void troops::Move() {
  if (!AI || !AI->isActiveAndEnabled()) return;
  if (!currentEnemy) {
    if (AI->isStopped) {
      if (CheckEnemies()) return;
      AI->isStopped = false;
      Trigger("walk");
      stopPunch = false;
    }
    // A puncher's contact volume is small: two opposing punchers on lanes a little apart
    // would walk past each other, so a walking puncher turns on the nearest foe in sight.
    if (variant != 2)
      if (troops* foe = NearestFoe(kPuncherSight)) {
        currentEnemy = foe;
        return;
      }
    if (basePos) AI->SetDestination(basePos->position());
    return;
  }
  if (!IsFoe(currentEnemy.get())) {
    currentEnemy.reset();
    return;
  }
  if (variant == 2) {
    ThrowClock();
    return;
  }
  sg::Vector3 foe = currentEnemy->transform().position();
  enemyDis = CheckDistance(foe);
  if (enemyDis >= kMeleeDistance) {
    AI->SetDestination(foe);
  } else if (!stopPunch) {
    Trigger("punch");
    stopPunch = true;
  }
}

float troops::CheckDistance(sg::Vector3 Pos) const { return sg::Vector3::Distance(transform().position(), Pos); }

bool troops::IsFoe(const troops* t) const {
  return t && t != this && t->alive() && t->gameObject().activeInHierarchy() && !t->isDead &&
         t->gameObject().CompareTag(enemyName);
}

// The collider's tag is tested first to skip the parent lookup for other objects. Distance is
// measured between the troops' own positions, so a foe whose collider just touches the sphere may
// stand further away than radius.
troops* troops::NearestFoe(float radius) const {
  troops* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  const sg::Vector3 here = transform().position();
  for (sg::Collider* c : sg::Physics::Of(world()).OverlapSphere(here, radius)) {
    if (!c->CompareTag(enemyName)) continue;
    troops* t = c->GetComponentInParent<troops>();
    if (!IsFoe(t)) continue;
    float d = sg::Vector3::Distance(here, t->transform().position());
    if (d < bestDistance) {
      bestDistance = d;
      best = t;
    }
  }
  return best;
}

// Takes the first foe the overlap returns, not the nearest; Punch moves on to the nearest one
// later. A failed search also changes the animation, back to walking.
bool troops::CheckEnemies() {
  const float radius = variant == 2 ? kThrowerSight : kPuncherSight;
  for (sg::Collider* c : sg::Physics::Of(world()).OverlapSphere(transform().position(), radius)) {
    if (!c->CompareTag(enemyName)) continue;
    troops* t = c->GetComponentInParent<troops>();
    if (!IsFoe(t)) continue;
    currentEnemy = t;
    stopPunch = false;
    return true;
  }
  stopPunch = false;
  Trigger("walk");
  return false;
}

void troops::OnTriggerEnter(sg::Collider& other) {
  // A contact fills an empty currentEnemy but does not replace a foe already being fought.
  if (isKilled || currentEnemy || flags(world()).isgameOver) return;
  if (!other.CompareTag(enemyName)) return;
  troops* t = other.GetComponentInParent<troops>();
  if (IsFoe(t)) currentEnemy = t;
}

// Animation events ------------------------------------------------------------------------------

void troops::Punch() {
  if (flags(world()).isgameOver || Stopanim) return;
  if (isBaseAttack) {
    if (fS) fS->ReducebaseHealth(kPunchDamage);
  } else if (currentEnemy) {
    // The blow goes to the nearest foe within reach. When there is none, the present foe still
    // takes it, whatever its distance.
    if (troops* nearest = NearestFoe(kPunchReach)) currentEnemy = nearest;
    troops* foe = currentEnemy.get();
    // ReduceHealth returns true just for the hit that fells, and then the next foe is looked for
    // at once.
    if (foe && !foe->isDead && foe->ReduceHealth(true)) {
      currentEnemy.reset();
      CheckEnemies();
    }
  }
  if (fM) fM->playHitPart(hitParticlepos ? hitParticlepos->position() : transform().position());
}

void troops::ThrowBomb() {
  if (!fBomb || flags(world()).isgameOver || Stopanim) return;
  sg::Vector3 target;
  // A thrower attacking the base aims at the base even while it holds a foe.
  if (isBaseAttack && basePos) {
    target = basePos->position();
  } else if (!IsFoe(currentEnemy.get())) {
    // The foe was lost during the throwing animation: the troop walks on, and the bomb is shown
    // again without being thrown.
    currentEnemy.reset();
    if (AI && AI->isActiveAndEnabled()) AI->isStopped = false;
    stopPunch = false;
    Trigger("walk");
    fBomb->gameObject().SetActive(true);
    return;
  } else {
    target = currentEnemy->transform().position();
  }
  fBomb->SetTarget(target);
  fBomb->gameObject().SetActive(true);
}

void troops::SetAnim() {
  if (currentEnemy || isBaseAttack) {
    // Picks one of the poses 0 to 5 for the next swing.
    if (anim) anim->SetInteger("animno", world().random().Range(0, kPunchPoses));
  } else if (variant < 2) {
    Trigger("walk");
    stopPunch = false;
  }
}

// ResetRateOfFire begins a full pause between throws; StartRateOFFire ends it, so that ThrowClock
// acts the next time it runs.
void troops::ResetRateOfFire() { delayTimer = rateOfFire; }
void troops::StartRateOFFire() { delayTimer = 0; }

// Base ------------------------------------------------------------------------------------------

void troops::AttackBase() {
  // Setting isBaseAttack takes the troop out of Move, so nothing there sends it walking again;
  // ResetTroops clears the flag.
  Trigger("punch");
  stopPunch = true;
  isBaseAttack = true;
  if (AI && AI->isActiveAndEnabled()) AI->isStopped = true;
}

void troops::BaseHit(sg::Collider& others) {
  if (variant != 2 || isBaseAttack || isKilled || !basePos) return;
  // Both sides' bases can carry the tag, so the name decides whether this is the one the troop
  // marches on.
  if (!others.CompareTag("base") || others.gameObject().name() != basePos->gameObject().name()) return;
  // A thrower in sight of the base it marches on attacks it from where it stands.
  delayTimer = 0;
  if (fS) fS->TroopArrived(*this);
  else isBaseAttack = true;
}

// Hits and falling ------------------------------------------------------------------------------

bool troops::ReduceHealth(bool) {
  if (isKilled) return false;
  // Health counts the hits a troop survives: with health 1 the first hit lowers it to 0 and the
  // second fells the troop.
  if (health > 0) {
    --health;
    return false;
  }
  // The foe it was fighting takes a hit as it goes down.
  if (troops* foe = currentEnemy.get()) foe->DieReduceHealth(false, nullptr);
  // Fall must run before Dead, so that the troop is already marked and listed when Dead calls
  // CheckWin.
  Fall();
  Dead(false);
  return true;
}

// Counts hits as ReduceHealth does but deals no blow in return, so two troops fighting each other
// cannot call back and forth without end. When the hit fells, tp is freed to pick another foe and
// to throw without waiting.
void troops::DieReduceHealth(bool isThrow, troops* tp) {
  if (isKilled) return;
  if (health > 0) {
    --health;
    return;
  }
  Fall();
  Dead(isThrow);
  if (tp) {
    tp->currentEnemy.reset();
    tp->stopPunch = false;
    tp->delayTimer = 0;
  }
}

// Adds the troop to troops1 just once, even when it falls again after being reused.
void troops::Fall() {
  isDead = true;
  if (!fM) return;
  for (auto& t : fM->troops1)
    if (t.get() == this) return;
  fM->troops1.push_back(this);
}

sg::Vector3 troops::BlastPoint() const { return fBomb ? fBomb->transform().position() : transform().position(); }

void troops::Dead(bool isUp) {
  // Keeps a second call from counting the fall in playerPower twice or starting another removal.
  if (isKilled) return;
  IsKinematic(false, BlastPoint(), isUp);
  isKilled = true;
  if (AI) AI->SetEnabled(false);
  isDead = true;
  if (fS) fS->CheckWin();
  if (fM) fM->playerPower += isEnemy ? 1.0f : -1.0f;
}

void troops::IsKinematic(bool yes, sg::Vector3 pos, bool isUp) {
  if (anim) anim->SetEnabled(yes);
  for (std::size_t i = 1; i < rb.size(); ++i) {
    sg::Rigidbody* body = rb[i].get();
    if (!body) continue;
    // The piece has to be released before the pushes below, as a kinematic body does not respond
    // to forces.
    body->isKinematic = yes;
    if (yes) continue;
    if (isUp) body->AddForce(sg::Vector3::up() * kFallLift, sg::ForceMode::Impulse);
    body->AddExplosionForce(kFallForce, pos, kFallRadius);
  }
  if (yes) return;
  if (AudioManager* sound = AudioManager::instance.get()) sound->PlayDie();
  if (skin) {
    // The tween holds its own reference, so it goes on with this renderer even if skin changes,
    // and tests it in case the renderer is gone.
    sg::Ref<sg::MeshRenderer> s = skin;
    sg::Tweens::Of(world()).To<sg::Color>(
        skin->gameObject(), [s] { return s ? s->material().color : kFallenGrey; },
        [s](sg::Color c) {
          if (s) s->material().color = c;
        },
        kFallenGrey, kGreySeconds);
  }
  world().After(kRemoveDelay, [this] { Remove(); }, this);
}

void troops::Remove() {
  // Off the field, put together again, ready to be sent out.
  if (fBomb && fBomb->gotPoints) {
    fBomb->Land();
    ResetPos();
  }
  currentEnemy.reset();
  gameObject().SetActive(false);
  for (auto& body : rb)
    if (body) {
      // Leftover speed is wiped, otherwise the pieces could carry it into the next fall.
      body->isKinematic = true;
      body->SetVelocity(sg::Vector3::zero());
      body->SetAngularVelocity(sg::Vector3::zero());
    }
  // Covers the pieces of all variants, as the next body worn may be a different one.
  for (auto& p : restPose_)
    if (p.t) {
      p.t->SetLocalPosition(p.position);
      p.t->SetLocalRotation(p.rotation);
    }
  if (skin) sg::Tweens::Of(world()).KillTarget(skin->gameObject());
  // Set last, so that isRemoved turns true only when the troop is whole again.
  removed_ = true;
}

void troops::ResetPos() {
  if (!fBomb) return;
  sg::GameObject& bomb = fBomb->gameObject();
  // The bomb is off while it is moved back to bombPos and gotPoints is cleared, and comes on again
  // in its resting place.
  bomb.SetActive(false);
  if (bombPos) fBomb->transform().SetParent(bombPos.get(), false);
  fBomb->transform().SetLocalPosition(sg::Vector3::zero());
  fBomb->transform().SetLocalRotation(sg::Quaternion::identity());
  fBomb->gotPoints = false;
  bomb.SetActive(true);
}

SG_REGISTER_COMPONENT(troops)

}  // namespace game
