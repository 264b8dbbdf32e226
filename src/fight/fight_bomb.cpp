/*
 * Carries a bomb along a list of arc points worked out before the flight. SetTarget, for a thrown
 * bomb, and ShootFinalBomb, called from Start, set both ends of the arc and call Trajectory, which
 * samples the points and raises gotPoints. Update then steps along them until Burst ends the
 * flight. gotPoints means the bomb is in the air and isDone that this flight has already hit
 * something; OnTriggerEnter needs the first set and the second clear.
 */
#include "fight/fight_bomb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fight/fightmanager.h"
#include "fight/fightspawner.h"
#include "fight/troops.h"
#include "finale/explosion_parent.h"
#include "platform/collider.h"
#include "platform/physics.h"
#include "platform/world.h"
#include "session/gamemanager.h"

namespace game {

void FightBomb::Reflect(sg::TypeBuilder<FightBomb>& r) {
  r.Field("startPosition", &FightBomb::startPosition);
  r.Field("targetPosition", &FightBomb::targetPosition);
  r.Field("gotPoints", &FightBomb::gotPoints);
  r.Field("done", &FightBomb::done);
  r.Field("startPoint", &FightBomb::startPoint);
  r.Field("trajectoryMaxHeight", &FightBomb::trajectoryMaxHeight);
  r.Field("axis", &FightBomb::axis);
  r.Field("MoveSpeed", &FightBomb::MoveSpeed).Min(0);
  r.Field("holder", &FightBomb::holder);
  r.Field("enemyName", &FightBomb::enemyName);
  r.Field("isFinalBomb", &FightBomb::isFinalBomb);
  r.Field("startBombPos", &FightBomb::startBombPos);
  r.Field("EndBasePos", &FightBomb::EndBasePos);
  r.Field("eP", &FightBomb::eP);
  r.Field("bombParent", &FightBomb::bombParent);
  r.Field("enemySpawn", &FightBomb::enemySpawn);
  r.Method("Trajectory", &FightBomb::Trajectory);
  r.Method("OnDrawLine", &FightBomb::OnDrawLine);
  r.Method("MoveTowards", &FightBomb::MoveTowards);
  r.Method("ShootFinalBomb", &FightBomb::ShootFinalBomb);
  r.Validate([](FightBomb& b, sg::Validator& v) {
    if (b.isFinalBomb) {
      if (!b.startBombPos) v.Error("startBombPos", "the final bomb needs the start of its arc");
      if (!b.EndBasePos) v.Error("EndBasePos", "the final bomb needs the end of its arc");
      if (!b.enemySpawn) v.Error("enemySpawn", "the final bomb needs the enemy base it wins on");
    } else if (!b.holder) {
      v.Error("holder", "a thrown bomb needs the troop that throws it");
    }
  });
}

// A thrown bomb reaches the manager through its troop, the final bomb through the enemy base. The
// result is null when neither link leads to one, so callers test it.
fightmanager* FightBomb::Manager() const {
  if (holder && holder->fM) return holder->fM.get();
  if (enemySpawn && enemySpawn->fM) return enemySpawn->fM.get();
  return nullptr;
}

void FightBomb::Start() {
  if (isFinalBomb) ShootFinalBomb();
}

void FightBomb::ShootFinalBomb() {
  // The bomb leaves its parent first, so that a moving parent cannot drag it off the arc.
  transform().SetParent(nullptr, true);
  const gamemanager* session = gamemanager::Instance.get();
  const int model = session ? session->rocketNoPref : 0;
  // The rocket number picks which child to show and is clamped to those present: with 3 children,
  // number 5 shows child 2.
  if (bombParent && bombParent->childCount() > 0)
    if (sg::Transform* look = bombParent->GetChild(std::clamp(model, 0, bombParent->childCount() - 1)))
      look->gameObject().SetActive(true);
  startPoint = startBombPos;
  if (EndBasePos) targetPosition = EndBasePos->position();
  Trajectory();
}

// The arc ---------------------------------------------------------------------------------------

void FightBomb::SetTarget(sg::Vector3 endPoint) {
  if (gotPoints) return;  // one flight at a time
  targetPosition = endPoint;
  transform().SetParent(nullptr, true);
  // The bomb is its own start point, so the arc begins wherever it is at the moment of release.
  startPoint = &transform();
  Trajectory();
  if (holder) {
    enemyName = holder->enemyName;
    holder->delayTimer = holder->rateOfFire;
  }
  isDone = false;
}

void FightBomb::Trajectory() {
  OnDrawLine();
  // OnDrawLine has just sampled from this same position. Resetting count makes the flight begin at
  // the first point.
  startPosition = startPoint ? startPoint->position() : transform().position();
  count = 0;
  gotPoints = true;
}

// Samples at t = k / 21 for k from 0 to 21, so the list holds both ends of the arc. The old points
// are cleared first, or a second throw would replay the earlier arc.
void FightBomb::OnDrawLine() {
  points.clear();
  const sg::Vector3 from = startPoint ? startPoint->position() : transform().position();
  for (int k = 0; k <= kArcSteps; ++k)
    points.push_back(SampleParabola(from, targetPosition, trajectoryMaxHeight, static_cast<float>(k) / kArcSteps));
}

sg::Vector3 FightBomb::SampleParabola(sg::Vector3 start, sg::Vector3 end, float height, float t, direction axis) {
  // The point on the straight line is pushed out by half a sine wave, which is 0 at both ends and
  // highest in the middle: with height 3, t = 0.5 adds 3 and t = 1/6 adds 1.5.
  sg::Vector3 p = start + (end - start) * t;
  const float bulge = std::sin(std::numbers::pi_v<float> * t) * height;
  if (axis == direction::y) p.y += bulge;
  else p.x += bulge;
  return p;
}

// Flight ----------------------------------------------------------------------------------------

void FightBomb::Update() {
  if (gotPoints) MoveTowards();
}

void FightBomb::MoveTowards() {
  if (points.empty()) {
    gotPoints = false;
    return;
  }
  sg::Transform& t = transform();
  const sg::Vector3 next = points[static_cast<std::size_t>(std::min(count, static_cast<int>(points.size()) - 1))];
  // A frame covers at most MoveSpeed * deltaTime, which is 0.2 units at speed 10 and 0.02 seconds.
  // It also aims at a single point, so a slow frame cannot cut a corner of the arc.
  t.SetPosition(sg::Vector3::MoveTowards(t.position(), next, MoveSpeed * world().time().deltaTime));
  // A point the bomb already stands on gives no direction to look in, so the turn is skipped
  // there.
  if (!isFinalBomb && sg::Vector3::Distance(t.position(), next) > 1e-4f) t.LookAt(next);
  if (sg::Vector3::Distance(t.position(), next) < kReached) ++count;
  if (count >= static_cast<int>(points.size())) Burst();
}

void FightBomb::Burst() {
  // The flight is closed before anything else happens, so SetTarget accepts a new throw from here
  // on.
  count = 0;
  gotPoints = false;
  // The final bomb does no burst damage: it wins only by touching a base while it is still in
  // flight.
  if (isFinalBomb || !holder) return;
  troops& thrower = *holder;
  thrower.stopPunch = false;
  const sg::Vector3 here = transform().position();
  fightmanager* fM = Manager();
  if (fM) fM->PlayEffects(here);
  for (sg::Collider* c : sg::Physics::Of(world()).OverlapSphere(here, kBurstRadius)) {
    // The first foe in the radius that is not yet killed takes the hit and ends the loop, so a
    // burst hurts at most one troop, in addition to one hit on the way.
    if (enemyName.empty() || !c->CompareTag(enemyName)) continue;
    troops* victim = c->GetComponentInParent<troops>();
    if (!victim || victim->isKilled) continue;
    if (fM) fM->PlayEffects(victim->transform().position());
    victim->DieReduceHealth(true, &thrower);
    break;
  }
  thrower.ResetPos();
}

void FightBomb::Land() {
  count = 0;
  gotPoints = false;
  // With both flags clear the bomb is ready for the next SetTarget, and contacts while it rests
  // are ignored.
  isDone = false;
}

void FightBomb::OnTriggerEnter(sg::Collider& other) {
  // Only a bomb in the air hits anything: one resting in a hand hurts no one.
  if (isDone || !gotPoints) return;
  const sg::Vector3 here = transform().position();
  if (!isFinalBomb && !enemyName.empty() && other.CompareTag(enemyName)) {
    troops* victim = other.GetComponentInParent<troops>();
    // A foe already killed does not use up the flight's one hit, so the bomb can still strike
    // another.
    if (!victim || victim->isKilled) return;
    victim->DieReduceHealth(true, holder.get());
    if (fightmanager* fM = Manager()) fM->PlayEffects(here);
    isDone = true;  // it flies on and still bursts where it lands
    return;
  }
  if (!other.CompareTag("base")) return;
  if (isFinalBomb) {
    if (enemySpawn) enemySpawn->SetWin();
    const gamemanager* session = gamemanager::Instance.get();
    if (eP) eP->PlayFx(here, session ? session->rocketNoPref : 0, false);
    gameObject().SetActive(false);
    return;
  }
  // A thrown bomb only counts on the base its thrower attacks, not on the one it flies over.
  if (!holder || !holder->fS || &other.gameObject() != &holder->fS->gameObject()) return;
  // The base loses kBaseDamage once per flight, because isDone blocks further contacts until
  // SetTarget or Land clears it.
  holder->fS->ReducebaseHealth(kBaseDamage);
  if (fightmanager* fM = Manager()) fM->PlayEffects(here);
  isDone = true;
}

SG_REGISTER_COMPONENT(FightBomb)

}  // namespace game
