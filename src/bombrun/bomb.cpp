/*
 * Serves as three weapons in one component, chosen by two flags: a defend missile that follows
 * movePoints, a bomb of the carrier's cluster, and a pooled bonus rocket. The bonus flag wins when
 * both are set. The missile is launched by StartdefendRocket and driven by Update until it
 * explodes at its last point, while the other two act on contacts. A blast ends by deactivating
 * the object, and OnDisable then hides the model and sets rocketNo to 0, so whatever depends on
 * the model has to be done before that.
 */
#include "bombrun/bomb.h"

#include <algorithm>
#include <unordered_set>

#include "bombrun/bomb_controller.h"
#include "bombrun/buildingbreak.h"
#include "bonus/bonusmanager.h"
#include "bonus/vehicles_move.h"
#include "defend/enemyscript.h"
#include "finale/explosion_parent.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rigidbody.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/gamemanager.h"

namespace game {

void bomb::Reflect(sg::TypeBuilder<bomb>& r) {
  r.Field("isDefendLevel", &bomb::isDefendLevel);
  r.Field("isBonusLevel", &bomb::isBonusLevel);
  r.Field("rocketParent", &bomb::rocketParent);
  r.Field("rocketNo", &bomb::rocketNo).Min(0);
  r.Field("isFirst", &bomb::isFirst);
  r.Field("rocketPower", &bomb::rocketPower);
  r.Field("rocketRange", &bomb::rocketRange);
  r.Field("rocketRadius", &bomb::rocketRadius).Min(0);
  r.Field("movePoints", &bomb::movePoints);
  r.Field("moveSpeed", &bomb::moveSpeed).Min(0);
  r.Field("canMove", &bomb::canMove);
  r.Field("BombRadius", &bomb::BombRadius).Min(0);
  r.Field("BombUpPower", &bomb::BombUpPower);
  r.Field("BombPower", &bomb::BombPower);
  r.Field("BombHitRadius", &bomb::BombHitRadius).Min(0);
  r.Field("bC", &bomb::bC);
  r.Field("bM", &bomb::bM);
  r.Field("eP", &bomb::eP);
  r.Field("gM", &bomb::gM);
  r.Field("vM", &bomb::vM);
  r.Method("StartdefendRocket", &bomb::StartdefendRocket);
  r.Method("DefendExplode", &bomb::DefendExplode);
  r.Method("Explode", &bomb::Explode);
  r.Method("UpgradeRocket", &bomb::UpgradeRocket);
  r.Method("Dead", &bomb::Dead);
  r.Method("BonusExplode", &bomb::BonusExplode);
  r.Method("DeadBonusExplode", &bomb::DeadBonusExplode);
  r.Validate([](bomb& b, sg::Validator& v) {
    // With an empty table ByModel would give the missile a blast radius of 0.
    if (b.isDefendLevel && !b.isBonusLevel && b.BombRadius.empty())
      v.Error("BombRadius", "a defend missile needs a blast radius for at least one rocket model");
  });
}

gamemanager* bomb::Session() {
  if (!gM) gM = gamemanager::Instance;
  return gM.get();
}

float bomb::ByModel(const std::vector<float>& table, int no) {
  if (table.empty()) return 0;
  // Model numbers outside the table use its nearest end: with three entries, model 5 reads index 2
  // and model -1 reads index 0.
  return table[static_cast<std::size_t>(std::clamp(no, 0, static_cast<int>(table.size()) - 1))];
}

void bomb::ShowModel(int no, bool on) {
  if (!rocketParent) return;
  if (sg::Transform* child = rocketParent->GetChild(no)) child->gameObject().SetActive(on);
}

void bomb::OnEnable() {
  gamemanager* session = Session();
  if (isDefendLevel && !isBonusLevel) return;  // the launch picks the model
  // Other bombs keep the rocketNo they hold at this moment, so it has to be set before they are
  // activated.
  if (isFirst && session) rocketNo = session->rocketNoPref;
  ShowModel(rocketNo, true);
  if (bC) {
    // A bomb of the carrier's cluster is as strong as the carrier's tables say for its model.
    auto entry = [this](const std::vector<int>& table) {
      if (table.empty()) return 0.0f;
      return static_cast<float>(table[static_cast<std::size_t>(std::clamp(rocketNo, 0, static_cast<int>(table.size()) - 1))]);
    };
    // The carrier's values replace the bomb's own, with 0 for an empty table. Reading them at each
    // activation also undoes the doubled radius of an air-strike blast.
    rocketPower = entry(bC->rocketPower);
    rocketRange = entry(bC->rocketRange);
    rocketRadius = entry(bC->rocketRadius);
  }
}

void bomb::OnDisable() {
  // Hidden before the number is reset; the other way round, model 0 would be hidden and the shown
  // one left on.
  ShowModel(rocketNo, false);
  rocketNo = 0;
}

void bomb::Start() {
  if (!vM) vM = VibrationManager::instance;
}

void bomb::OnTriggerEnter(sg::Collider& other) {
  (void)other;
  // A defend missile ignores contacts; a bonus rocket with the defend flag set is a bonus rocket.
  if (isDefendLevel && !isBonusLevel) return;
  if (isBonusLevel) return BonusContact(other);
  if (!isBonusLevel) BombRunContact(other);
}

// Defend missile -------------------------------------------------------------------------------

void bomb::StartdefendRocket() {
  gamemanager* session = Session();
  if (movePoints.empty()) {
    sg::log::Warn("{}: a defend missile was launched without a path", gameObject().path());
    return;
  }
  canMove = true;
  moveCount_ = 0;
  sg::Transform& t = transform();
  sg::Tweens& tw = sg::Tweens::Of(world());
  // A missile restarted in flight drops its old scale and spin.
  tw.KillTarget(t);
  t.SetLocalScale(sg::Vector3::one() * kLaunchScale);
  tw.Scale(t, kFlightScale, kGrowSeconds);
  t.SetRotation(sg::Quaternion::Euler(-90, 90, 90));
  t.SetPosition(movePoints[0]);
  // The first target is the point the missile already stands on, so the first Update counts it as
  // reached and turns to point 1.
  currentPos_ = movePoints[0];
  // The old number is still needed to hide its model, so this comes before the new one is read.
  ShowModel(rocketNo, false);
  rocketNo = session ? session->rocketNoPref : 0;
  ShowModel(rocketNo, true);
  // OnEnable returns early for a defend missile, so the radius is chosen here.
  rocketRadius = ByModel(BombRadius, rocketNo);
  // Lower models tumble by a tween and the others are steered in Update. Keeping the two apart
  // stops them from both writing the rotation.
  if (rocketNo < kFirstSteeredModel) {
    sg::Random& rnd = world().random();
    float x = static_cast<float>(rnd.Range(0, 180));
    float y = static_cast<float>(rnd.Range(0, 180));
    tw.Rotate(t, sg::Vector3(x, y, 0), kSpinSeconds).SetEase(sg::Ease::Linear);
  }
  // Lets a missile that has exploded before do so again after a relaunch.
  isExploded_ = false;
}

void bomb::Update() {
  if (!canMove || movePoints.empty()) return;
  sg::Transform& t = transform();
  const float dt = world().time().deltaTime;
  sg::Vector3 pos = t.position();
  // Reaching a point takes up the frame without a move. On a path of three points moveCount_ goes
  // 0, 1, 2, and reaching the point at index 2 explodes the missile. A path of one point explodes
  // on the first Update.
  if (sg::Vector3::Distance(pos, currentPos_) < kWaypointReach) {
    const int last = static_cast<int>(movePoints.size()) - 1;
    if (moveCount_ < last) {
      ++moveCount_;
      currentPos_ = movePoints[static_cast<std::size_t>(moveCount_)];
    } else {
      moveCount_ = 0;
      canMove = false;
      if (gamemanager* session = Session()) session->DefendShake(pos);
      DefendExplode();
      currentPos_ = movePoints[0];
    }
    return;
  }
  // MoveTowards stops at the target, so even a fast missile does not overshoot a point.
  t.SetPosition(sg::Vector3::MoveTowards(pos, currentPos_, moveSpeed * dt));
  // Steering starts with the leg to the point at index 3; until then the launch rotation is kept.
  if (rocketNo >= kFirstSteeredModel && moveCount_ > 2) {
    sg::Vector3 to = currentPos_ - t.position();
    // A direction of almost no length gives no usable rotation.
    if (to.sqrMagnitude() > 1e-8f) {
      sg::Quaternion aim = sg::Quaternion::LookRotation(to.normalized(), sg::Vector3::up());
      // Turns by a share of the remaining angle each frame, so the turn is quick at first and then
      // eases.
      t.SetRotation(sg::Quaternion::Slerp(t.rotation(), aim, kSteerRate * dt));
    }
  }
}

void bomb::DefendExplode() {
  if (isExploded_) return;
  isExploded_ = true;
  sg::Vector3 pos = transform().position();
  if (eP) eP->PlayFx(pos, rocketNo, false);
  sg::Physics& physics = sg::Physics::Of(world());
  // Enemies walk in the frame's update; the blast must see where they are now.
  physics.SyncTransforms();
  const float up = ByModel(BombUpPower, rocketNo);
  const float power = ByModel(BombPower, rocketNo);
  const float radius = ByModel(BombHitRadius, rocketNo);
  // One blast counts once for each enemy, however many of its volumes it reaches.
  std::unordered_set<const enemyscript*> hit;
  std::vector<sg::Ref<enemyscript>> victims;
  for (sg::Collider* c : physics.OverlapSphere(pos, rocketRadius)) {
    if (!c->gameObject().CompareTag("enemy")) continue;
    enemyscript* e = c->GetComponentInParent<enemyscript>();
    // Victims are gathered before one is killed, so the kills do not disturb the sweep. A tagged
    // collider with no enemyscript above it is passed over.
    if (e && hit.insert(e).second) victims.emplace_back(e);
  }
  for (auto& e : victims)
    if (e) e->DefendKill(pos, up, power, radius);
  if (!vM) vM = VibrationManager::instance;
  if (vM) vM->VibrateCollect();
  // Stays last: OnDisable resets rocketNo, which the effect and the tables above depend on.
  gameObject().SetActive(false);
}

// Bomb run -------------------------------------------------------------------------------------

void bomb::Explode() {
  if (isExploded_) return;
  isExploded_ = true;
  sg::Vector3 pos = transform().position();
  if (eP) eP->PlayFx(pos, rocketNo, false);
  sg::Physics& physics = sg::Physics::Of(world());
  physics.SyncTransforms();
  for (sg::Collider* c : physics.OverlapSphere(pos, rocketRadius)) {
    if (!c->gameObject().CompareTag("pieces")) continue;
    // Without its tag the piece is passed over by later blasts, so it is thrown once.
    c->gameObject().SetTag("Untagged");
    if (sg::Rigidbody* body = c->attachedRigidbody()) {
      body->isKinematic = false;
      // The lift equals the model number: model 0 gives none, model 3 an impulse of 3.
      body->AddForce(sg::Vector3::up() * static_cast<float>(rocketNo), sg::ForceMode::Impulse);
      body->AddExplosionForce(rocketPower * 10, pos, rocketRange * 10);
    }
  }
  if (gamemanager* session = Session()) session->Shake(pos);
  gameObject().SetActive(false);
}

void bomb::BombRunContact(sg::Collider& other) {
  bombController* carrier = bC.get();
  if (!carrier) return;
  sg::GameObject& o = other.gameObject();
  // Read before the tag can change below, so the first bomb still counts as having hit a part
  // after the object becomes "airstrike".
  const bool part = o.CompareTag("part");
  if (part && !carrier->BuildBreak) {
    // Only the first bomb on the city starts its break.
    if (carrier->starValue() != 0) o.SetTag("airstrike");
    // The flag lives on the carrier, so the other bombs of the cluster see that the break has
    // begun.
    carrier->BuildBreak = true;
    carrier->BreakBuild();
    if (eP) eP->transform().SetLocalScale(sg::Vector3::one() * kCityBlastScale);
    // In air-strike mode every bomb breaks the building it touches, this first one too: its
    // blast is the air-strike blast below.
    if (!carrier->isAirstrike) Explode();
    if (AudioManager* am = AudioManager::instance.get()) am->PauseBombSound();
  }
  // A first bomb outside air-strike mode has exploded by now, and isExploded_ keeps it out of both
  // branches.
  if (carrier->isAirstrike && !isExploded_ && (part || o.CompareTag("airstrike"))) {
    gamemanager* session = Session();
    if (session) session->Shake(transform().position());
    if (eP) eP->transform().SetLocalScale(sg::Vector3::one() * kCityBlastScale);
    // Explode reads the radius, so it is doubled just before: 6 becomes 12.
    rocketRadius *= 2;
    Explode();
    // The building is found through the touched collider, so a part without one above it gets the
    // blast alone.
    if (auto* building = other.GetComponentInParent<buildingbreak>()) building->Break();
    if (session && !session->isSlowMO) session->StartSlowMO();
  } else if (part && !isExploded_) {
    // A later bomb on the city blasts the pieces around it and nothing more.
    Explode();
  }
  // Landing is separate from the blast and does not cause one. The flag makes a bomb that touches
  // several ground colliders report once.
  if (o.CompareTag("Ground") && !isDone_) {
    isDone_ = true;
    carrier->BombGrounded();
  }
}

// Bonus rocket --------------------------------------------------------------------------------

void bomb::SpawnBonusRocket(sg::Vector3 pos) {
  sg::Transform& t = transform();
  sg::Tweens& tw = sg::Tweens::Of(world());
  // A pooled rocket fired again drops its old flight.
  tw.KillTarget(t);
  // Returns the rocket to its parent's position, from which the direction to the target is then
  // measured.
  t.SetLocalPosition(sg::Vector3::zero());
  gameObject().SetActive(true);
  sg::Vector3 to = pos - t.position();
  if (to.sqrMagnitude() > 1e-8f) t.SetRotation(sg::Quaternion::LookRotation(to.normalized(), sg::Vector3::up()));
  // The tween can outlive the rocket, so its callback holds a reference it can test instead of a
  // bare pointer.
  sg::Ref<bomb> self(this);
  // A rocket that meets nothing just vanishes at the point.
  tw.Move(t, pos, kBonusFlightSeconds).SetEase(sg::Ease::Linear).OnComplete([self] {
    if (self) self->gameObject().SetActive(false);
  });
}

void bomb::BonusContact(sg::Collider& other) {
  if (!other.gameObject().CompareTag("enemy")) return;
  VehiclesMove* vehicle = other.GetComponentInParent<VehiclesMove>();
  if (!vehicle) return;
  const sg::Vector3 pos = transform().position();
  // A false result means the vehicle survives this hit, so there is a blast but no kill to count.
  if (!vehicle->checkHealth()) {
    BonusExplode();
    return;
  }
  // This deactivates the rocket before the manager is told; the kill is therefore reported at the
  // position saved above.
  DeadBonusExplode();
  if (bM) {
    bM->AddKillCount(pos);
    bM->SpawnVehicles(*vehicle);
  }
}

void bomb::BonusExplode() {
  const sg::Vector3 pos = transform().position();
  // Ends the flight early, so its completion cannot later switch off a rocket that has been fired
  // again.
  sg::Tweens::Of(world()).KillTarget(transform());
  if (eP) eP->PlayFx(pos, rocketNo, false);
  if (gamemanager* session = Session()) session->Shake(pos);
  gameObject().SetActive(false);
}

void bomb::DeadBonusExplode() {
  const sg::Vector3 pos = transform().position();
  if (gamemanager* session = Session()) session->Shake(pos);
  BonusExplode();
  // Comes on top of the ordinary effect that BonusExplode has just played, to mark a kill.
  if (eP) eP->BonusExplode(pos);
  if (!vM) vM = VibrationManager::instance;
  if (vM) vM->VibrateCollect();
}

void bomb::UpgradeRocket() {
  if (!rocketParent) return;
  for (int i = 0; i < rocketParent->childCount(); ++i) ShowModel(i, false);
  gamemanager* session = Session();
  int pref = session ? session->rocketNoPref : 0;
  // One step a call, up to the last model or the session's number, whichever is lower. With three
  // models and a session number of 5, rocketNo climbs 0, 1, 2 and stays there.
  if (rocketNo < rocketParent->childCount() - 1 && rocketNo < pref) ++rocketNo;
  ShowModel(rocketNo, true);
}

void bomb::Dead(bool noparticle) {
  (void)noparticle;  // kept for the scene's controls; it changes nothing
  if (!eP) return;
  // Scaled before the effect plays. The bomb itself stays active, and isExploded_ is left as it
  // was.
  eP->transform().SetLocalScale(sg::Vector3::one() * 0.75f);
  eP->PlayFx(transform().position(), rocketNo, false);
}

SG_REGISTER_COMPONENT(bomb)

}  // namespace game
