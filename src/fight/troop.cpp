/*
 * Runs one fighter from being sent out, through marching and fighting, to its ragdoll fall and its
 * return for reuse. SendOut or SendOutForPlayer resets it, dresses it as a variant, gives it a
 * side and places it; Update then marches it on the target base until a foe turns up. Variants
 * below 2 punch and variant 2 throws: the per-frame code triggers the animation, while Punch and
 * ThrowBomb deal the blow or release the bomb. Die starts the fall, and Remove later restores the
 * resting pose.
 */
#include "fight/troop.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "fight/arc_bomb.h"
#include "fight/melee_sensor.h"
#include "fight/troop_fight_manager.h"
#include "fight/troop_base.h"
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
// Trigger clears the names listed here except the one it sets, so a new trigger sent through it
// belongs in this list too.
constexpr const char* kTriggers[] = {"walk", "punch", "win"};

// Gives null for an index outside the list, so a per-variant list left empty keeps the troop's
// current value.
template <typename T>
const T* Entry(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<std::size_t>(i)] : nullptr;
}
}  // namespace

Troop::ClassWideFlags& Troop::Flags(sg::World& world) { return ClassWide<ClassWideFlags>(world); }

void Troop::Reflect(sg::TypeBuilder<Troop>& r) {
  r.Field("target", &Troop::target);
  r.Field("agent", &Troop::agent).Required();
  r.Field("speed", &Troop::speed).Min(0);
  r.Field("damage", &Troop::damage);
  r.Field("animator", &Troop::animator).Required();
  r.Field("foeTag", &Troop::foeTag);
  r.Field("health", &Troop::health).Min(0);
  r.Field("skin", &Troop::skin);
  r.Field("troopFight", &Troop::troopFight);
  r.Field("hitDistance", &Troop::hitDistance);
  r.Field("isDead", &Troop::isDead);
  r.Field("body", &Troop::body);
  r.Field("foeTransform", &Troop::foeTransform);
  r.Field("hitEffectPoint", &Troop::hitEffectPoint);
  r.Field("isAttackingBase", &Troop::isAttackingBase);
  r.Field("foeDistance", &Troop::foeDistance);
  r.Field("variantSkins", &Troop::variantSkins);
  r.Field("variantControllers", &Troop::variantControllers);
  r.Field("variantAvatars", &Troop::variantAvatars);
  r.Field("variantHealths", &Troop::variantHealths).Min(0);
  r.Field("variantBodies", &Troop::variantBodies).Required();
  r.Field("variantAvoidance", &Troop::variantAvoidance).Min(0);
  r.Field("variantReach", &Troop::variantReach);
  r.Field("variant", &Troop::variant).Range(0, TroopFightManager::kVariants - 1);
  r.Field("stopPunch", &Troop::stopPunch);
  r.Field("bomb", &Troop::bomb);
  r.Field("bombHand", &Troop::bombHand);
  r.Field("rateOfFire", &Troop::rateOfFire).Min(0);
  r.Field("delayTimer", &Troop::delayTimer);
  r.Field("isKilled", &Troop::isKilled);
  r.Field("isEnemy", &Troop::isEnemy);
  r.Method("Punch", &Troop::Punch);
  r.Method("ThrowBomb", &Troop::ThrowBomb);
  r.Method("PickPunchPose", &Troop::PickPunchPose);
  r.Method("ResetRateOfFire", &Troop::ResetRateOfFire);
  r.Method("StartRateOfFire", &Troop::StartRateOfFire);
  r.Method("AttackBase", &Troop::AttackBase);
  r.Method("ResetTroop", &Troop::ResetTroop);
  r.Method("ApplyVariant", &Troop::ApplyVariant);
  r.Method("ResetPos", &Troop::ResetPos);
  r.Validate([](Troop& t, sg::Validator& v) {
    if (t.variantBodies.empty()) v.Error("variantBodies", "a troop needs the body of at least variant 0");
    for (auto& b : t.variantBodies)
      if (!b) {
        v.Error("variantBodies", "every entry must name a body");
        break;
      }
    const std::size_t n = t.variantBodies.size();
    auto same = [&](const char* field, std::size_t size) {
      // An empty list means no value per variant. A partly filled one is refused: with 3 bodies
      // and 2 healths, variant 2 would keep whatever health the troop had before.
      if (size != 0 && size != n) v.Error(field, "needs one entry per body (" + std::to_string(n) + ")");
    };
    same("variantSkins", t.variantSkins.size());
    same("variantControllers", t.variantControllers.size());
    same("variantHealths", t.variantHealths.size());
    same("variantAvoidance", t.variantAvoidance.size());
    same("variantReach", t.variantReach.size());
  });
}

// Life ------------------------------------------------------------------------------------------

void Troop::Awake() {
  // The rag doll's resting pose, taken back when a fallen troop is put together again.
  restPose_.clear();
  for (auto& body : variantBodies) {
    if (!body) continue;
    // Inactive bodies are included, since only the worn variant's body is shown. Poses are local,
    // so they hold wherever the troop stands.
    for (sg::Rigidbody* piece : body->gameObject().GetComponentsInChildren<sg::Rigidbody>(true))
      restPose_.push_back({&piece->transform(), piece->transform().localPosition(), piece->transform().localRotation()});
  }
}

void Troop::Start() {
  if (body)
    sg::Tweens::Of(world()).PunchScale(*body, sg::Vector3::one() * kArrivePunch, kArrivePunchSeconds,
                                       kArrivePunchVibrato, kArrivePunchElasticity);
  // The first-frame reset keeps the foe its spawn gave it (an attacker at the sender's base).
  sg::Ref<Troop> target = foe;
  ResetTroop();
  foe = target;
}

void Troop::Trigger(const char* name) {
  if (!animator) return;
  // Several calls in one frame (a reset, then a contact) leave only the last asked for.
  for (const char* other : kTriggers)
    if (std::strcmp(other, name) != 0) animator->ResetTrigger(other);
  animator->SetTrigger(name);
}

void Troop::SendOut(sg::Vector3 position, bool enemy, TroopBase* foeBase, std::shared_ptr<sg::Material> material,
                   TroopBase* sender) {
  const int top = troopFight ? troopFight->highestVariant : 0;
  // The highest variant is included: a highestVariant of 2 gives 0, 1 or 2.
  variant = world().random().Range(0, top + 1);
  ResetTroop();
  ApplyVariant(variant);
  TakeSide(enemy, foeBase, std::move(material));
  Place(position);
  homeBase = sender;
  isDead = false;
  // Must come after ResetTroop, which clears the foe. A troop leaving a base under attack turns on
  // the attacker first.
  if (sender && !sender->attackers.empty()) foe = sender->FirstAttacker();
  // Die adds one back for an enemy and takes one off for a player's troop, so the balance holds
  // only while this method sends out enemies and SendOutForPlayer the player's troops.
  if (troopFight) troopFight->playerPower -= 1;
}

void Troop::SendOutForPlayer(sg::Vector3 position, bool enemy, TroopBase* foeBase,
                             std::shared_ptr<sg::Material> material, int newVariant) {
  variant = newVariant;
  ResetTroop();
  ApplyVariant(variant);
  TakeSide(enemy, foeBase, std::move(material));
  Place(position);
  homeBase = nullptr;
  isDead = false;
  if (troopFight) troopFight->playerPower += 1;
}

void Troop::TakeSide(bool enemy, TroopBase* foeBase, std::shared_ptr<sg::Material> material) {
  isEnemy = enemy;
  foeTag = enemy ? kPlayerTag : kEnemyTag;
  gameObject().SetTag(enemy ? kEnemyTag : kPlayerTag);
  // Sensors keep their own copy of the tag, those on hidden bodies too; without this a reused
  // troop would go on looking for the foes of its former side.
  for (MeleeSensor* sensor : GetComponentsInChildren<MeleeSensor>(true)) sensor->foeTag = foeTag;
  target = foeBase ? &foeBase->transform() : nullptr;
  targetBase = foeBase;
  if (skin && material) skin->SetMaterial(std::move(material));
}

void Troop::Place(sg::Vector3 position) {
  removed_ = false;
  sg::Transform& t = transform();
  // A reused troop is moved before it is shown, so it does not appear where it fell.
  t.SetPosition(position + sg::Vector3(world().random().Range(-kSpawnSpread, kSpawnSpread), 0, 0));
  gameObject().SetActive(true);
  if (target) {
    sg::Vector3 look = target->position();
    // Levelled to the troop's own height, so it turns without tilting. Right on top of the target
    // there is no direction, and the rotation stays.
    look.y = t.position().y;
    if (sg::Vector3::Distance(look, t.position()) > 1e-4f) t.LookAt(look);
  }
}

// Clears the state of the last fight but not health, which a fallen troop has used up.
// ApplyVariant has to follow when the troop is sent out again.
void Troop::ResetTroop() {
  if (agent) {
    // Die switches the agent off, and Move does nothing while it is off.
    if (!agent->enabled()) agent->SetEnabled(true);
    agent->speed = speed;
    agent->isStopped = false;
  }
  foe.reset();
  isDead = false;
  isKilled = false;
  isAttackingBase = false;
  stopPunch = false;
  animStopped_ = false;
  delayTimer = 0;
  if (animator) {
    animator->SetEnabled(true);
    Trigger("walk");
  }
  CollectBodies();
}

void Troop::CollectBodies() {
  ragdollBodies.clear();
  // The troop's own body comes first: it never falls apart.
  sg::Rigidbody* own = GetComponent<sg::Rigidbody>();
  // SetKinematic starts at index 1 and relies on this entry: a troop needs a Rigidbody of its own,
  // or a ragdoll piece takes slot 0 and stays kinematic in the fall.
  if (own) ragdollBodies.push_back(own);
  if (body)
    for (sg::Rigidbody* piece : body->gameObject().GetComponentsInChildren<sg::Rigidbody>(true))
      if (piece != own) ragdollBodies.push_back(piece);
  // Kinematic pieces follow the animation instead of physics until the troop falls.
  for (auto& body : ragdollBodies)
    if (body) body->isKinematic = true;
}

void Troop::ApplyVariant(int newVariant) {
  const int n = static_cast<int>(variantBodies.size());
  if (n == 0) return;
  // With 3 bodies, 5 becomes 2 and -1 becomes 0, and variant holds the clamped number.
  newVariant = std::clamp(newVariant, 0, n - 1);
  variant = newVariant;
  if (auto* s = Entry(variantSkins, newVariant)) skin = *s;
  if (auto* c = Entry(variantControllers, newVariant); c && *c && animator) animator->SetRuntimeAnimatorController(*c);
  if (auto* h = Entry(variantHealths, newVariant)) health = *h;
  if (auto* radius = Entry(variantAvoidance, newVariant); radius && agent) agent->radius = *radius;
  if (auto* d = Entry(variantReach, newVariant)) hitDistance = *d;
  if (auto* a = Entry(variantAvatars, newVariant); a && animator) animator->SetAvatar(*a);
  if (animator) animator->SetEnabled(false);
  // A troop sent out again wears one body: the other variants' are put away.
  for (int i = 0; i < n; ++i)
    if (i != newVariant && variantBodies[static_cast<std::size_t>(i)])
      variantBodies[static_cast<std::size_t>(i)]->gameObject().SetActive(false);
  if (sg::Transform* body = variantBodies[static_cast<std::size_t>(newVariant)].get()) {
    foeTransform = body;
    this->body = body;
    body->SetParent(&transform(), false);
    body->SetAsFirstSibling();
    body->gameObject().SetActive(true);
  }
  if (animator) animator->SetEnabled(true);
  // ResetTroop gathered the pieces of the body worn before, so they are gathered again for the new
  // one.
  CollectBodies();
}

// Per frame -------------------------------------------------------------------------------------

void Troop::Update() {
  const float dt = world().time().deltaTime;
  if (Flags(world()).isDecided) {
    // After the decision enemies and killed troops do nothing more.
    if (isEnemy || isKilled) return;
    const bool walking = agent && agent->isActiveAndEnabled();
    // The flag makes the celebration start once, and it also makes Punch and ThrowBomb ignore
    // calls that still arrive.
    if (!animStopped_) {
      // The player's troops celebrate, then walk home.
      animStopped_ = true;
      if (walking) {
        agent->isStopped = false;
        agent->speed = kWinSpeed;
      }
      Trigger("win");
    } else if (walking && targetBase && targetBase->enemyBase) {
      // targetBase is the base they marched on, so its enemyBase is the one they came from.
      agent->SetDestination(targetBase->enemyBase->transform().position());
    }
    return;
  }
  if (isKilled) return;
  if (!isAttackingBase) {
    Move();
    if (Troop* foe = this->foe.get()) {
      sg::Transform& t = transform();
      sg::Vector3 to = foe->transform().position() - t.position();
      // Height is dropped so the troop does not lean, and the length test below keeps a zero
      // vector out of LookRotation.
      to.y = 0;
      if (to.sqrMagnitude() > 1e-6f)
        t.SetRotation(sg::Quaternion::Slerp(t.rotation(), sg::Quaternion::LookRotation(to), kTurnRate * dt));
    }
  } else if (variant == 2 && foe) {
    ThrowClock();
  }
}

// rateOfFire is the wait between throws in seconds, so a larger value throws less often. With 2, a
// marching thrower halts and triggers; the next frame triggers again and sets the timer to 2, and
// about two seconds then pass before another throw.
void Troop::ThrowClock() {
  if (delayTimer <= 0) {
    delayTimer = rateOfFire;
    if (agent && agent->isActiveAndEnabled() && !agent->isStopped) {
      // Stops to throw, at once.
      agent->isStopped = true;
      delayTimer = 0;
    }
    Trigger("punch");
  } else {
    delayTimer -= world().time().deltaTime;
  }
}

void Troop::Move() {
  if (!agent || !agent->isActiveAndEnabled()) return;
  if (!foe) {
    // ThrowClock halts the agent, so a thrower whose foe is gone comes through here. It stays
    // where it is if FindFoe finds another, and walks on otherwise.
    if (agent->isStopped) {
      if (FindFoe()) return;
      agent->isStopped = false;
      Trigger("walk");
      stopPunch = false;
    }
    // A puncher's contact volume is small: two opposing punchers on lanes a little apart
    // would walk past each other, so a walking puncher turns on the nearest foe in sight.
    if (variant != 2)
      if (Troop* foe = NearestFoe(kPuncherSight)) {
        this->foe = foe;
        return;
      }
    if (target) agent->SetDestination(target->position());
    return;
  }
  // A foe that has fallen, been put away or changed sides is dropped; the search for another
  // starts in the next frame.
  if (!IsFoe(foe.get())) {
    foe.reset();
    return;
  }
  if (variant == 2) {
    ThrowClock();
    return;
  }
  // This local position hides the member of the same name for the rest of the method.
  sg::Vector3 foe = this->foe->transform().position();
  foeDistance = DistanceTo(foe);
  // Out of reach the troop keeps chasing. Within reach stopPunch lets the swing be triggered once,
  // until something such as PickPunchPose clears it.
  if (foeDistance >= kMeleeDistance) {
    agent->SetDestination(foe);
  } else if (!stopPunch) {
    Trigger("punch");
    stopPunch = true;
  }
}

float Troop::DistanceTo(sg::Vector3 point) const { return sg::Vector3::Distance(transform().position(), point); }

// The active test rules out troops that Remove has put away, and the tag test one that came back
// on the other side.
bool Troop::IsFoe(const Troop* t) const {
  return t && t != this && t->alive() && t->gameObject().activeInHierarchy() && !t->isDead &&
         t->gameObject().CompareTag(foeTag);
}

// Only reports a troop and leaves the current foe alone, unlike FindFoe. Distance is measured to
// the troop and not to the collider that was touched, so the result can lie a little beyond the
// radius.
Troop* Troop::NearestFoe(float radius) const {
  Troop* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  const sg::Vector3 here = transform().position();
  for (sg::Collider* c : sg::Physics::Of(world()).OverlapSphere(here, radius)) {
    if (!c->CompareTag(foeTag)) continue;
    Troop* t = c->GetComponentInParent<Troop>();
    if (!IsFoe(t)) continue;
    float d = sg::Vector3::Distance(here, t->transform().position());
    if (d < bestDistance) {
      bestDistance = d;
      best = t;
    }
  }
  return best;
}

// Takes the first foe the query returns, which need not be the nearest. stopPunch is cleared
// either way so a new swing can start; on failure foe is left as it is, so callers clear it
// beforehand.
bool Troop::FindFoe() {
  const float radius = variant == 2 ? kThrowerSight : kPuncherSight;
  for (sg::Collider* c : sg::Physics::Of(world()).OverlapSphere(transform().position(), radius)) {
    if (!c->CompareTag(foeTag)) continue;
    Troop* t = c->GetComponentInParent<Troop>();
    if (!IsFoe(t)) continue;
    foe = t;
    stopPunch = false;
    return true;
  }
  stopPunch = false;
  Trigger("walk");
  return false;
}

void Troop::OnTriggerEnter(sg::Collider& other) {
  // A contact here only fills an empty foe slot, whereas MeleeSensor replaces the foe.
  if (isKilled || foe || Flags(world()).isDecided) return;
  if (!other.CompareTag(foeTag)) return;
  Troop* t = other.GetComponentInParent<Troop>();
  if (IsFoe(t)) foe = t;
}

// Animation events ------------------------------------------------------------------------------

void Troop::Punch() {
  if (Flags(world()).isDecided || animStopped_) return;
  if (isAttackingBase) {
    if (targetBase) targetBase->TakeDamage(kPunchDamage);
  } else if (foe) {
    // The blow goes to whoever stands nearest within reach; with nobody there, the chosen foe is
    // still hit.
    if (Troop* nearest = NearestFoe(kPunchReach)) foe = nearest;
    Troop* foe = this->foe.get();
    // TakeHit returns true only for the blow that fells, and the next foe is then sought at once.
    if (foe && !foe->isDead && foe->TakeHit(true)) {
      this->foe.reset();
      FindFoe();
    }
  }
  if (troopFight) troopFight->PlayHitEffect(hitEffectPoint ? hitEffectPoint->position() : transform().position());
}

void Troop::ThrowBomb() {
  if (!bomb || Flags(world()).isDecided || animStopped_) return;
  sg::Vector3 target;
  // A thrower at a base aims at the base, otherwise at its foe. If that foe is gone the throw is
  // called off and the troop walks on with its bomb still shown.
  if (isAttackingBase && this->target) {
    target = this->target->position();
  } else if (!IsFoe(foe.get())) {
    foe.reset();
    if (agent && agent->isActiveAndEnabled()) agent->isStopped = false;
    stopPunch = false;
    Trigger("walk");
    bomb->gameObject().SetActive(true);
    return;
  } else {
    target = foe->transform().position();
  }
  bomb->ThrowAt(target);
  bomb->gameObject().SetActive(true);
}

// Picks a pose from 0 to kPunchPoses - 1 while there is something to hit. Otherwise a puncher goes
// back to walking; a thrower is left to Move.
void Troop::PickPunchPose() {
  if (foe || isAttackingBase) {
    if (animator) animator->SetInteger("animno", world().random().Range(0, kPunchPoses));
  } else if (variant < 2) {
    Trigger("walk");
    stopPunch = false;
  }
}

// Makes the next throw wait the full time, while StartRateOfFire lets it come with the next
// ThrowClock call.
void Troop::ResetRateOfFire() { delayTimer = rateOfFire; }
void Troop::StartRateOfFire() { delayTimer = 0; }

// Base ------------------------------------------------------------------------------------------

void Troop::AttackBase() {
  Trigger("punch");
  stopPunch = true;
  // From here on Update skips Move, so the troop neither marches nor looks for foes until
  // ResetTroop clears the flag.
  isAttackingBase = true;
  if (agent && agent->isActiveAndEnabled()) agent->isStopped = true;
}

void Troop::HitBase(sg::Collider& others) {
  if (variant != 2 || isAttackingBase || isKilled || !target) return;
  // The tag only says that this is a base; the object's name tells which one. The bases therefore
  // need different names, or a thrower could attack its own.
  if (!others.CompareTag("base") || others.gameObject().name() != target->gameObject().name()) return;
  // A thrower in sight of the base it marches on attacks it from where it stands.
  delayTimer = 0;
  if (targetBase) targetBase->TroopArrived(*this);
  else isAttackingBase = true;
}

// Hits and falling ------------------------------------------------------------------------------

bool Troop::TakeHit(bool) {
  if (isKilled) return false;
  // Health counts the hits a troop survives: with 2, the first two hits bring it to 0 and the
  // third fells it.
  if (health > 0) {
    --health;
    return false;
  }
  // The foe it was fighting takes a hit as it goes down.
  if (Troop* foe = this->foe.get()) foe->TakeFatalHit(false, nullptr);
  // Fall enters the troop in the fallen list before Die asks the base to check the outcome.
  Fall();
  Die(false);
  return true;
}

// Unlike TakeHit, this does not strike back at the troop's own foe, so two troops fighting each
// other cannot keep calling one another. The attacker in from is freed for its next fight only
// when the hit fells.
void Troop::TakeFatalHit(bool thrown, Troop* from) {
  if (isKilled) return;
  if (health > 0) {
    --health;
    return;
  }
  Fall();
  Die(thrown);
  if (from) {
    from->foe.reset();
    from->stopPunch = false;
    from->delayTimer = 0;
  }
}

void Troop::Fall() {
  isDead = true;
  if (!troopFight) return;
  // A troop that falls again after reuse is not listed twice while its earlier entry stands.
  for (auto& t : troopFight->fallenTroops)
    if (t.get() == this) return;
  troopFight->fallenTroops.push_back(this);
}

sg::Vector3 Troop::BlastPoint() const { return bomb ? bomb->transform().position() : transform().position(); }

void Troop::Die(bool isUp) {
  // One fall counts once; a second pass would shift playerPower again and schedule another Remove.
  if (isKilled) return;
  SetKinematic(false, BlastPoint(), isUp);
  isKilled = true;
  if (agent) agent->SetEnabled(false);
  isDead = true;
  // Comes after isKilled and isDead are set, so the check already finds this troop fallen.
  if (targetBase) targetBase->CheckOutcome();
  if (troopFight) troopFight->playerPower += isEnemy ? 1.0f : -1.0f;
}

void Troop::SetKinematic(bool yes, sg::Vector3 pos, bool isUp) {
  // The animator is off during a fall, as it would otherwise keep posing the pieces that physics
  // should move.
  if (animator) animator->SetEnabled(yes);
  for (std::size_t i = 1; i < ragdollBodies.size(); ++i) {
    sg::Rigidbody* body = ragdollBodies[i].get();
    if (!body) continue;
    body->isKinematic = yes;
    if (yes) continue;
    if (isUp) body->AddForce(sg::Vector3::up() * kFallLift, sg::ForceMode::Impulse);
    body->AddExplosionForce(kFallForce, pos, kFallRadius);
  }
  // Sound, greying and the delayed Remove belong to a fall only.
  if (yes) return;
  if (AudioManager* sound = AudioManager::instance.get()) sound->PlayDie();
  if (skin) {
    // The tween keeps its own reference, because ApplyVariant can point skin at another renderer.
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

void Troop::Remove() {
  // Off the field, put together again, ready to be sent out.
  if (bomb && bomb->hasArc) {
    // A bomb still in flight is landed and taken back, so the troop has it in hand when sent out
    // again.
    bomb->Land();
    ResetPos();
  }
  foe.reset();
  gameObject().SetActive(false);
  for (auto& body : ragdollBodies)
    if (body) {
      // The pieces are held and stripped of their speed before the pose is restored, so a reused
      // troop carries no motion over from its fall.
      body->isKinematic = true;
      body->SetVelocity(sg::Vector3::zero());
      body->SetAngularVelocity(sg::Vector3::zero());
    }
  // Covers the bodies of the other variants too, as Awake recorded them all.
  for (auto& p : restPose_)
    if (p.piece) {
      p.piece->SetLocalPosition(p.position);
      p.piece->SetLocalRotation(p.rotation);
    }
  // A greying still under way would go on tinting the troop after it is sent out again.
  if (skin) sg::Tweens::Of(world()).KillTarget(skin->gameObject());
  removed_ = true;
}

// Resets the bomb and not the troop: it is hidden, put back at the hand's origin and shown again.
// Clearing hasArc keeps Remove from landing it a second time.
void Troop::ResetPos() {
  if (!bomb) return;
  sg::GameObject& bomb = this->bomb->gameObject();
  bomb.SetActive(false);
  if (bombHand) this->bomb->transform().SetParent(bombHand.get(), false);
  this->bomb->transform().SetLocalPosition(sg::Vector3::zero());
  this->bomb->transform().SetLocalRotation(sg::Quaternion::identity());
  this->bomb->hasArc = false;
  bomb.SetActive(true);
}

SG_REGISTER_COMPONENT(Troop)

}  // namespace game
