/*
 * Flies a bomb along a list of points worked out in advance and decides what it hits. ThrowAt and
 * DropFinalBomb each set a start and a target and hand over to ComputeArc, which samples the curve
 * and sets hasArc; from then on Update moves the bomb from point to point until Burst ends the
 * flight. Touches arrive separately through OnTriggerEnter and count only while hasArc holds, and
 * hitOnTheWay_ limits a thrown bomb to one hit by touch per flight.
 */
#include "fight/arc_bomb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fight/troop_fight_manager.h"
#include "fight/troop_base.h"
#include "fight/troop.h"
#include "finale/blast_pool.h"
#include "platform/collider.h"
#include "platform/physics.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game {

void ArcBomb::Reflect(sg::TypeBuilder<ArcBomb>& r) {
  r.Field("startPosition", &ArcBomb::startPosition);
  r.Field("targetPosition", &ArcBomb::targetPosition);
  r.Field("hasArc", &ArcBomb::hasArc);
  r.Field("done", &ArcBomb::done);
  r.Field("startPoint", &ArcBomb::startPoint);
  r.Field("arcHeight", &ArcBomb::arcHeight);
  r.Field("axis", &ArcBomb::axis);
  r.Field("speed", &ArcBomb::speed).Min(0);
  r.Field("thrower", &ArcBomb::thrower);
  r.Field("foeTag", &ArcBomb::foeTag);
  r.Field("isFinalBomb", &ArcBomb::isFinalBomb);
  r.Field("finalStart", &ArcBomb::finalStart);
  r.Field("finalEnd", &ArcBomb::finalEnd);
  r.Field("blastPool", &ArcBomb::blastPool);
  r.Field("models", &ArcBomb::models);
  r.Field("enemyBase", &ArcBomb::enemyBase);
  r.Method("ComputeArc", &ArcBomb::ComputeArc);
  r.Method("DrawArc", &ArcBomb::DrawArc);
  r.Method("FollowArc", &ArcBomb::FollowArc);
  r.Method("DropFinalBomb", &ArcBomb::DropFinalBomb);
  // The two uses need different links, so each is checked only for its own. blastPool and models
  // may stay empty, as the code tests them before use.
  r.Validate([](ArcBomb& b, sg::Validator& v) {
    if (b.isFinalBomb) {
      if (!b.finalStart) v.Error("finalStart", "the final bomb needs the start of its arc");
      if (!b.finalEnd) v.Error("finalEnd", "the final bomb needs the end of its arc");
      if (!b.enemyBase) v.Error("enemyBase", "the final bomb needs the enemy base it wins on");
    } else if (!b.thrower) {
      v.Error("thrower", "a thrown bomb needs the troop that throws it");
    }
  });
}

// Null when neither link leads to a manager; the callers then skip the blast effect but still deal
// the damage.
TroopFightManager* ArcBomb::Manager() const {
  if (thrower && thrower->troopFight) return thrower->troopFight.get();
  if (enemyBase && enemyBase->troopFight) return enemyBase->troopFight.get();
  return nullptr;
}

void ArcBomb::Start() {
  if (isFinalBomb) DropFinalBomb();
}

void ArcBomb::DropFinalBomb() {
  transform().SetParent(nullptr, true);
  const LevelSession* session = LevelSession::Instance.get();
  const int model = session ? session->rocketModel : 0;
  // The model number is clamped to the children there are: model 5 with 3 children shows child 2.
  if (models && models->childCount() > 0)
    if (sg::Transform* look = models->GetChild(std::clamp(model, 0, models->childCount() - 1)))
      look->gameObject().SetActive(true);
  // The bomb is not placed at finalStart: that position becomes point 0 of the arc, and FollowArc
  // flies there first.
  startPoint = finalStart;
  if (finalEnd) targetPosition = finalEnd->position();
  ComputeArc();
}

// The arc ---------------------------------------------------------------------------------------

void ArcBomb::ThrowAt(sg::Vector3 target) {
  if (hasArc) return;  // one flight at a time
  targetPosition = target;
  // Detached before the arc is computed, so that the thrower's movements no longer carry the bomb
  // along.
  transform().SetParent(nullptr, true);
  startPoint = &transform();
  ComputeArc();
  if (thrower) {
    foeTag = thrower->foeTag;
    thrower->delayTimer = thrower->rateOfFire;
  }
  hitOnTheWay_ = false;
}

void ArcBomb::ComputeArc() {
  DrawArc();
  startPosition = startPoint ? startPoint->position() : transform().position();
  nextPoint_ = 0;
  hasArc = true;
}

// Fills points without starting a flight. They are copies of positions, so moving startPoint or
// changing targetPosition later does not bend an arc already drawn.
void ArcBomb::DrawArc() {
  points.clear();
  const sg::Vector3 from = startPoint ? startPoint->position() : transform().position();
  for (int k = 0; k <= kArcSteps; ++k)
    points.push_back(PointOnArc(from, targetPosition, arcHeight, static_cast<float>(k) / kArcSteps));
}

// Adds half a sine wave to the straight line, so the bulge is nil at both ends and full at t =
// 0.5. With height 3, t = 1/3 gives 3 * 0.866, about 2.6.
sg::Vector3 ArcBomb::PointOnArc(sg::Vector3 start, sg::Vector3 end, float height, float t, ArcAxis axis) {
  sg::Vector3 p = start + (end - start) * t;
  const float bulge = std::sin(std::numbers::pi_v<float> * t) * height;
  if (axis == ArcAxis::y) p.y += bulge;
  else p.x += bulge;
  return p;
}

// Flight ----------------------------------------------------------------------------------------

void ArcBomb::Update() {
  if (hasArc) FollowArc();
}

void ArcBomb::FollowArc() {
  // hasArc can be set from outside without points; the flight then ends without a burst.
  if (points.empty()) {
    hasArc = false;
    return;
  }
  sg::Transform& t = transform();
  const sg::Vector3 next = points[static_cast<std::size_t>(std::min(nextPoint_, static_cast<int>(points.size()) - 1))];
  // A frame heads for one point only, and distance left over is not carried to the next: speed 10
  // over 0.02 s covers at most 0.2.
  t.SetPosition(sg::Vector3::MoveTowards(t.position(), next, speed * world().time().deltaTime));
  // Turning needs a direction, so it is skipped once the bomb sits on the point.
  if (!isFinalBomb && sg::Vector3::Distance(t.position(), next) > 1e-4f) t.LookAt(next);
  if (sg::Vector3::Distance(t.position(), next) < kReached) ++nextPoint_;
  if (nextPoint_ >= static_cast<int>(points.size())) Burst();
}

// The flight state is cleared before the early return, so it also ends for the final bomb, which
// wins by touching the base and not by reaching its last point.
void ArcBomb::Burst() {
  nextPoint_ = 0;
  hasArc = false;
  if (isFinalBomb || !thrower) return;
  Troop& thrower = *this->thrower;
  thrower.stopPunch = false;
  const sg::Vector3 here = transform().position();
  TroopFightManager* troopFight = Manager();
  if (troopFight) troopFight->PlayBlastEffect(here);
  // At most one troop dies here: other tags and dead troops are passed over, and the loop stops at
  // the first living foe.
  for (sg::Collider* c : sg::Physics::Of(world()).OverlapSphere(here, kBurstRadius)) {
    if (foeTag.empty() || !c->CompareTag(foeTag)) continue;
    Troop* victim = c->GetComponentInParent<Troop>();
    if (!victim || victim->isKilled) continue;
    if (troopFight) troopFight->PlayBlastEffect(victim->transform().position());
    victim->TakeFatalHit(true, &thrower);
    break;
  }
  thrower.ResetPos();
}

// Unlike Burst, ends the flight without blast or damage; position and parent are left to the
// caller.
void ArcBomb::Land() {
  nextPoint_ = 0;
  hasArc = false;
  hitOnTheWay_ = false;
}

void ArcBomb::OnTriggerEnter(sg::Collider& other) {
  // Only a bomb in the air hits anything: one resting in a hand hurts no one.
  if (hitOnTheWay_ || !hasArc) return;
  const sg::Vector3 here = transform().position();
  if (!isFinalBomb && !foeTag.empty() && other.CompareTag(foeTag)) {
    Troop* victim = other.GetComponentInParent<Troop>();
    // A dead foe does not use up the flight's one hit.
    if (!victim || victim->isKilled) return;
    victim->TakeFatalHit(true, thrower.get());
    if (TroopFightManager* troopFight = Manager()) troopFight->PlayBlastEffect(here);
    hitOnTheWay_ = true;  // it flies on and still bursts where it lands
    return;
  }
  if (!other.CompareTag("base")) return;
  if (isFinalBomb) {
    if (enemyBase) enemyBase->StartWin();
    const LevelSession* session = LevelSession::Instance.get();
    if (blastPool) blastPool->PlayBlast(here, session ? session->rocketModel : 0, false);
    gameObject().SetActive(false);
    return;
  }
  // A thrown bomb only counts on the base its thrower attacks, not on the one it flies over.
  if (!thrower || !thrower->targetBase || &other.gameObject() != &thrower->targetBase->gameObject()) return;
  thrower->targetBase->TakeDamage(kBaseDamage);
  if (TroopFightManager* troopFight = Manager()) troopFight->PlayBlastEffect(here);
  // Keeps further colliders from counting in this flight; hasArc stays set, so the bomb still
  // flies on to Burst.
  hitOnTheWay_ = true;
}

SG_REGISTER_COMPONENT(ArcBomb)

}  // namespace game
