/*
 * Runs a person from its animated state to a thrown rag doll and, for some, back again. Start
 * prepares the role, Update moves roaming people directly and sends defend enemies through the
 * navigation agent, and triggers or blasts lead into the kill methods. Those switch the animator
 * off, free the bodies, grey the mesh and schedule Deactivate, which either sends a defend enemy
 * out again through StartWalk or destroys the object. The flags isDead, isHit_ and canMove are
 * shared by all these paths and decide which of them may still act.
 */
#include "defend/ground_person.h"

#include <algorithm>

#include "defend/defend_level_manager.h"
#include "finale/end_sequence.h"
#include "plane/air_wave_manager.h"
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
  if (AudioManager* audio = AudioManager::instance.get()) audio->PlayDie();
}
}  // namespace

void GroundPerson::Reflect(sg::TypeBuilder<GroundPerson>& r) {
  r.Field("ragdollBodies", &GroundPerson::ragdollBodies);
  r.Field("animator", &GroundPerson::animator);
  r.Field("isRoaming", &GroundPerson::isRoaming);
  r.Field("roamPoints", &GroundPerson::roamPoints);
  r.Field("moveSpeed", &GroundPerson::moveSpeed).Min(0);
  r.Field("mesh", &GroundPerson::mesh);
  r.Field("airWaves", &GroundPerson::airWaves);
  r.Field("isDead", &GroundPerson::isDead);
  r.Field("isDefendEnemy", &GroundPerson::isDefendEnemy);
  r.Field("canMove", &GroundPerson::canMove);
  r.Field("reachPoint", &GroundPerson::reachPoint);
  r.Field("wasDeactivated", &GroundPerson::wasDeactivated);
  r.Field("agent", &GroundPerson::agent);
  r.Field("startColor", &GroundPerson::startColor);
  r.Field("defendLevel", &GroundPerson::defendLevel);
  r.Field("hitEffect", &GroundPerson::hitEffect);
  r.Field("variant", &GroundPerson::variant).Range(0, 2);
  r.Field("punchDamages", &GroundPerson::punchDamages).Min(0);
  r.Field("variantHealths", &GroundPerson::variantHealths).Min(0);
  r.Field("variantMaterials", &GroundPerson::variantMaterials);
  r.Field("variantControllers", &GroundPerson::variantControllers);
  r.Field("helmets", &GroundPerson::helmets);
  r.Field("idlePose", &GroundPerson::idlePose).Min(0);
  r.Field("inRocketLevel", &GroundPerson::inRocketLevel);
  r.Field("endSequence", &GroundPerson::endSequence);
  r.Field("emojiPoint", &GroundPerson::emojiPoint);
  r.Field("status", &GroundPerson::status);
  r.Method("Punch", &GroundPerson::Punch);
  // Invoke and CancelInvoke below use this same string, so a rename has to change all of them
  // together.
  r.Method("Deactivate", &GroundPerson::Deactivate);
  r.Method("Revive", &GroundPerson::Revive);
  r.Method("Smile", &GroundPerson::Smile);
  r.Method("Celebrate", &GroundPerson::Celebrate);
  r.Method("NextRoamPoint", &GroundPerson::NextRoamPoint);
  r.Method("WalkToGate", &GroundPerson::WalkToGate);
  // Only defend enemies are checked, since the other roles never draw a variant or walk to a reach
  // point.
  r.Validate([](GroundPerson& e, sg::Validator& v) {
    if (!e.isDefendEnemy) return;
    if (e.variantHealths.empty()) v.Error("variantHealths", "a defend enemy needs the hits of at least variant 0");
    if (e.punchDamages.empty()) v.Error("punchDamages", "a defend enemy needs the punch damage of at least variant 0");
    if (!e.reachPoint) v.Error("reachPoint", "a defend enemy needs a reach point");
  });
}

void GroundPerson::Awake() {
  // The rag doll's resting pose, which an animated skeleton would take back when it stands up.
  restPose_.clear();
  // Null bodies are skipped, so an index in restPose_ need not match the same index in
  // ragdollBodies. Each pose therefore carries its own transform.
  for (auto& body : ragdollBodies)
    if (body) restPose_.push_back({&body->transform(), body->transform().localPosition(), body->transform().localRotation()});
}

void GroundPerson::Start() {
  isSetUp_ = true;
  // The offset is added while the point still has its parent, so it runs along the parent's z
  // axis: local z 5 becomes 75. Detaching comes second, so that no parent's movement carries the
  // goal along afterwards.
  if (isDefendEnemy && reachPoint) {
    sg::Transform& reach = *reachPoint;
    sg::Vector3 p = reach.localPosition();
    reach.SetLocalPosition({p.x, p.y, p.z + kReachAhead});
    reach.SetParent(nullptr, true);
  }
  if (isDefendEnemy) ApplyVariant(true);
  SetKinematic(true);
  if (isRoaming) {
    if (animator) animator->SetBool(inRocketLevel ? "walk" : "Run", true);
    // With no delay left, the first Update picks a roam point at once instead of waiting out the
    // initial second.
    roamDelay_ = 0;
  }
  if (inRocketLevel) {
    // Replaces the designer's moveSpeed for everyone in a rocket level, roaming or not.
    moveSpeed = kRocketLevelSpeed;
    if (animator) animator->SetInteger("animno", idlePose);
  }
  if (!airWaves && AirWaveManager::Instance) airWaves = AirWaveManager::Instance;
}

// A list shorter than the variants falls back to its last entry: with two healths, variant 2 uses
// index 1. An empty list gives 1, so a single missile hit is enough.
float GroundPerson::HealthOf(int variant) const {
  if (variantHealths.empty()) return 1;
  return variantHealths[static_cast<std::size_t>(std::clamp(variant, 0, static_cast<int>(variantHealths.size()) - 1))];
}

void GroundPerson::Trigger(const std::string& name) {
  if (animator) animator->SetTrigger(name);
}

// Draws a variant from the level and dresses the person for it; without a level it is variant 0,
// which keeps the template's look and speed. Materials and controllers are stored without an entry
// for variant 0, so variant 2 reads index 1, while helmets are indexed by the variant itself.
void GroundPerson::ApplyVariant(bool isStart) {
  variant = defendLevel ? std::clamp(defendLevel->DrawVariant(), 0, 2) : 0;
  currentHealth_ = HealthOf(0);
  // Yields null for an index past the end, so a short list leaves the existing material or
  // controller in place.
  auto entry = [](const auto& v, std::size_t i) { return i < v.size() ? v[i] : nullptr; };
  if (variant == 2) {
    if (animator && entry(variantControllers, 1)) animator->SetRuntimeAnimatorController(entry(variantControllers, 1));
    if (mesh && entry(variantMaterials, 1)) mesh->SetMaterial(entry(variantMaterials, 1));
    if (agent) agent->speed = kVariant2Speed;
    currentHealth_ = HealthOf(2);
  } else if (variant == 1) {
    if (mesh && entry(variantMaterials, 0)) mesh->SetMaterial(entry(variantMaterials, 0));
    if (animator && entry(variantControllers, 0)) animator->SetRuntimeAnimatorController(entry(variantControllers, 0));
    transform().SetLocalScale(sg::Vector3::one() * kVariant1Scale);
    if (agent) agent->speed = kVariant1Speed;
    currentHealth_ = HealthOf(1);
  }
  if (variant < static_cast<int>(helmets.size()) && helmets[static_cast<std::size_t>(variant)])
    helmets[static_cast<std::size_t>(variant)]->SetActive(true);
  if (wasDeactivated) Trigger("walk");
  else if (animator) animator->SetInteger("animno", world().random().Range(0, kIdlePoses));
  // Read after the material swap, so the colour that StartWalk and Revive restore belongs to the
  // drawn variant.
  if (isStart)
    if (sg::Material* m = BodyMaterial()) startColor = m->color;
  if (mesh) mesh->SetEnabled(true);
}

// Per frame -----------------------------------------------------------------------------------

void GroundPerson::Update() {
  if (isDead) return;
  if (isRoaming) {
    const float dt = world().time().deltaTime;
    // A new point is drawn every 1 to 4.1 seconds even when the current one has not been reached,
    // which keeps the wandering irregular. Arriving within 0.1 also draws one, but leaves this
    // countdown running.
    if (roamDelay_ <= 0) {
      NextRoamPoint();
      roamDelay_ = world().random().Range(kRoamMin, kRoamMax);
    } else {
      roamDelay_ -= dt;
    }
    if (!roamTarget_) return;
    sg::Transform& t = transform();
    sg::Vector3 target = roamTarget_->position();
    // The step is capped at the target, so a fast person cannot overshoot it and swing back and
    // forth. At speed 5 and a frame of 0.02 s it covers at most 0.1.
    t.SetPosition(sg::Vector3::MoveTowards(t.position(), target, moveSpeed * dt));
    distanceToTarget_ = sg::Vector3::Distance(t.position(), target);
    if (distanceToTarget_ <= kArrived) NextRoamPoint();
    if (roamTarget_) {
      sg::Vector3 look = roamTarget_->position();
      // A target at the person's own position gives no direction to face, so the old rotation is
      // kept.
      if (sg::Vector3::Distance(look, t.position()) > 1e-4f) t.LookAt(look);
    }
    return;
  }
  if (isDefendEnemy && canMove) WalkToGate();
}

void GroundPerson::WalkToGate() {
  // Once isHit_ is set, at the gate or by a bullet, no new destination is given. The agent must
  // also be active and enabled, because Deactivate switches it off for a while.
  if (isHit_ || !agent || !reachPoint || !agent->isActiveAndEnabled()) return;
  agent->SetDestination(reachPoint->position());
}

void GroundPerson::NextRoamPoint() {
  if (roamPoints.empty()) return;
  // The draw does not exclude the current target, so the same point can come up twice in a row.
  roamTarget_ = roamPoints[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(roamPoints.size())))];
}

// Defend enemy --------------------------------------------------------------------------------

void GroundPerson::StartWalk(sg::Vector3 p) {
  // A removal still pending from an earlier death would otherwise strike the person while it walks
  // again.
  CancelInvoke("Deactivate");
  isHit_ = false;
  isDead = false;
  canMove = true;
  // KillByMissile takes this tag away on death, and without it the person could not be killed by a
  // missile again.
  gameObject().SetTag("enemy");
  SetBodyColor(startColor);
  if (animator) animator->SetEnabled(true);
  if (startedBefore_) transform().SetPosition(p);
  else startedBefore_ = true;  // the first start leaves the person where the scene placed it
  // Puts the rag-doll pieces back into the resting pose they were thrown out of.
  SetKinematic(true);
  gameObject().SetActive(true);
  Trigger("walk");
}

void GroundPerson::OnTriggerEnter(sg::Collider& other) {
  if (other.gameObject().CompareTag("wall")) {
    // isHit_ makes the gate count once: further wall contacts are ignored and WalkToGate stops
    // steering.
    if (!isDefendEnemy || isHit_) return;
    if (agent) agent->isStopped = true;
    isHit_ = true;
    Trigger("punch");
    return;
  }
  // A defend enemy at the gate is already marked hit, so bullets pass it by.
  if (other.gameObject().CompareTag("bullet") && !isHit_) {
    isHit_ = true;
    KillByBullet(other.transform().position());
  }
}

void GroundPerson::OnTriggerExit(sg::Collider& other) {
  if (!isDefendEnemy || !other.gameObject().CompareTag("wall")) return;
  if (agent) agent->isStopped = true;
  Trigger("walk");
}

// Takes the damage of the person's variant off the gate, using the last listed damage when the
// list is too short. The effect plays even without a level to damage.
void GroundPerson::Punch() {
  if (defendLevel && !punchDamages.empty())
    defendLevel->DamageGate(punchDamages[static_cast<std::size_t>(std::clamp(variant, 0, static_cast<int>(punchDamages.size()) - 1))]);
  if (hitEffect) hitEffect->Play();
}

// Every call costs one point of health, however far away the blast was. With health 3 the first
// two hits only flash and shake, and the third brings it to 0 and throws the body.
void GroundPerson::KillByMissile(sg::Vector3 pos, float upforce, float power, float radius) {
  currentHealth_ -= 1;
  if (currentHealth_ <= 0 && gameObject().CompareTag("enemy")) {
    // Taking the tag off first is what makes a death count once: a later blast on the body fails
    // the tag test and ends in the flash below.
    gameObject().SetTag("Untagged");
    if (animator) animator->SetEnabled(false);
    ThrowBodies(upforce, power, pos, radius);
    TweenBodyColor(kDeadGrey, kGreySeconds);
    sg::Vector3 at = transform().position();
    if (defendLevel) {
      defendLevel->AddKills(1);
      defendLevel->ShowBlastCombo(1, at);
    }
    isDead = true;
    // Leaves the body lying for 2 seconds before it is sent out again or destroyed.
    Invoke("Deactivate", kDefendDisableDelay);
    PlayDie();
    if (defendLevel) defendLevel->CountKill();
    status = "Killed";
    canMove = false;
    if (agent) agent->isStopped = true;
    return;
  }
  // It survives, or it is already down: a flash and a shake, nothing counted.
  sg::Tweens& tw = sg::Tweens::Of(world());
  TweenBodyColor(kFlashWhite, kFlashSeconds, true);
  sg::Transform& t = transform();
  float s = t.localScale().x;
  sg::Ref<sg::Transform> self(&t);
  // The shake distorts the scale, so the size from before it is put back at the end, taking x for
  // all three axes. The reference is checked because the person may be gone by then.
  tw.ShakeScale(t, kShakeSeconds, kShakeStrength, kShakeVibrato, kShakeRandomness, true).OnComplete([self, s] {
    if (self) self->SetLocalScale(sg::Vector3::one() * s);
  });
}

// Ends a death. While the level still has people to send, a defend enemy is reused and uses up one
// of them; everyone else is destroyed.
void GroundPerson::Deactivate() {
  if (isDefendEnemy && defendLevel && defendLevel->peopleToSend > 0) {
    gameObject().SetActive(false);
    gameObject().SetActive(true);
    // The agent stays off while StartWalk moves the transform to the start point, and is switched
    // on again only at the new place.
    if (agent) agent->SetEnabled(false);
    StartWalk(defendLevel->StartPoint());
    defendLevel->peopleToSend -= 1;
    if (agent) {
      agent->isStopped = false;
      agent->SetEnabled(true);
    }
    // The variant is not drawn again here, so the person returns with the full health of the one
    // it had.
    currentHealth_ = HealthOf(variant);
    if (agent && reachPoint) agent->SetDestination(reachPoint->position());
    isHit_ = false;
  } else {
    world().Destroy(&gameObject());
  }
  wasDeactivated = true;
}

// Rag doll ------------------------------------------------------------------------------------

void GroundPerson::SetKinematic(bool yes, sg::Vector3 pos) {
  // Switching to kinematic comes before restoring the pose, so that physics no longer moves the
  // pieces being put back. The blast position is not used on this path.
  if (yes) {
    for (auto& body : ragdollBodies)
      if (body) body->isKinematic = true;
    for (auto& p : restPose_)
      if (p.piece) {
        p.piece->SetLocalPosition(p.position);
        p.piece->SetLocalRotation(p.rotation);
      }
    return;
  }
  // Throws the person down without killing it in the game's terms: isDead stays false, no kill is
  // counted and no removal is scheduled, so the body stays where it falls.
  moveSpeed = 0;
  if (animator) animator->SetEnabled(false);
  if (inRocketLevel) ThrowBodies(kRocketThrowUp, kRocketThrowPower, pos, kRocketThrowRadius);
  else ThrowBodies(kThrowUp, kThrowPower, pos, kThrowRadius);
  PlayDie();
  if (inRocketLevel && endSequence && emojiPoint) endSequence->GiveEmoji(*emojiPoint, true);
  TweenBodyColor(kDeadGrey, kThrownGreySeconds);
  // Update would otherwise go on choosing points and turning the fallen person towards them.
  isRoaming = false;
}

void GroundPerson::ThrowBodies(float upforce, float power, sg::Vector3 from, float radius) {
  for (auto& body : ragdollBodies) {
    if (!body) continue;
    // A kinematic body ignores forces, so it has to be released before the two pushes. Each piece
    // gets the full upward impulse, not a share of it.
    body->isKinematic = false;
    body->AddForce(sg::Vector3::up() * upforce, sg::ForceMode::Impulse);
    body->AddExplosionForce(power, from, radius);
  }
}

// The common fall for bullets and blasts. Kills go to the air-wave manager here, whereas
// KillByMissile reports to the defend level. Setting isDead stops Update, and Deactivate follows
// after the given delay.
void GroundPerson::FallWithBlast(sg::Vector3 pos, float power, float radius, float disableDelay) {
  if (animator) animator->SetEnabled(false);
  ThrowBodies(kKillUpForce, power, pos, radius);
  TweenBodyColor(kDeadGrey, kGreySeconds);
  moveSpeed = 0;
  if (airWaves) {
    airWaves->AddKills(1);
    airWaves->ShowBlastCombo(1, transform().position());
  }
  isDead = true;
  Invoke("Deactivate", disableDelay);
}

void GroundPerson::KillByBullet(sg::Vector3 pos) {
  FallWithBlast(pos, kBulletPower, kBulletRadius, kKillDisableDelay);
  PlayDie();
}

void GroundPerson::KillByBlast(sg::Vector3 pos) {
  FallWithBlast(pos, kBlastPower, kBlastRadius, kKillDisableDelay);
  // Keeps the navigation agent from moving the object while its rag doll is being thrown.
  if (agent) agent->SetEnabled(false);
  PlayDie();
}

void GroundPerson::Revive() {
  isDead = false;
  // The pose is restored before the animator is enabled, so animation resumes from an upright
  // skeleton instead of the fallen one.
  SetKinematic(true);
  if (animator) animator->SetEnabled(true);
  SetBodyColor(startColor);
  if (isRoaming) {
    if (animator) animator->SetBool(inRocketLevel ? "walk" : "Run", true);
    roamDelay_ = 0;
    // Falling set moveSpeed to 0, so a roaming person needs a speed again before it can move.
    moveSpeed = kRocketLevelSpeed;
  }
}

void GroundPerson::Smile() {
  if (!inRocketLevel) return;
  // The flag is false for a person still standing; SetKinematic passes true for one thrown down.
  if (endSequence && emojiPoint) endSequence->GiveEmoji(*emojiPoint, false);
  Celebrate();
}

void GroundPerson::Celebrate() {
  if (animator) {
    // The dance number is set before the trigger, so that it is already in place when the animator
    // reacts to it.
    animator->SetInteger("danceno", world().random().Range(0, kDances));
    animator->SetTrigger("dance");
  }
  transform().SetLocalRotation(sg::Quaternion::identity());
}

// Body colour ---------------------------------------------------------------------------------

sg::Material* GroundPerson::BodyMaterial() const { return mesh ? &mesh->material() : nullptr; }

void GroundPerson::SetBodyColor(sg::Color c) {
  if (!mesh) return;
  // A tween still running, such as the fade to grey, would overwrite the new colour on its next
  // step.
  sg::Tweens::Of(world()).KillTarget(*mesh);
  mesh->material().color = c;
}

void GroundPerson::TweenBodyColor(sg::Color to, float seconds, bool andBack) {
  if (!mesh) return;
  sg::MeshRenderer* m = mesh.get();
  sg::Tweens& tw = sg::Tweens::Of(world());
  // Only one colour tween runs per mesh. The new one starts from the colour the old one had
  // reached, and registering it on the mesh lets KillTarget find it later.
  tw.KillTarget(*m);
  auto h = tw.To<sg::Color>(*m, [m] { return m->material().color; }, [m](sg::Color c) { m->material().color = c; }, to,
                            seconds);
  // Two yoyo loops run to the colour and back, so a 0.2 s flash lasts 0.4 s in all.
  if (andBack) h.SetLoops(2, sg::LoopType::Yoyo);
}

SG_REGISTER_COMPONENT(GroundPerson)

}  // namespace game
