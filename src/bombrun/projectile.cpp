/*
 * Flies and detonates three kinds of projectile, whose flags pick the path through the code. A
 * defend missile starts in LaunchDefendMissile, is moved by Update along its path and blasts
 * enemies at the last point. A bomb is driven by its contacts into BombRunContact, which shares
 * the state of the city's break with the other bombs through the carrier. A bonus rocket is moved
 * by a tween from FireBonusRocket and ends at a vehicle or at its aim point. Detonation
 * deactivates the object, and OnDisable then resets model to 0, so whatever needs the model number
 * must run before that.
 */
#include "bombrun/projectile.h"

#include <algorithm>
#include <unordered_set>

#include "bombrun/bomb_carrier.h"
#include "bombrun/breakable_building.h"
#include "bonus/bonus_level_manager.h"
#include "bonus/bonus_vehicle.h"
#include "defend/ground_person.h"
#include "finale/blast_pool.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rigidbody.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/level_session.h"

namespace game {

void Projectile::Reflect(sg::TypeBuilder<Projectile>& r) {
  r.Field("isDefendMissile", &Projectile::isDefendMissile);
  r.Field("isBonusRocket", &Projectile::isBonusRocket);
  r.Field("rocketModels", &Projectile::rocketModels);
  r.Field("model", &Projectile::model).Min(0);
  r.Field("usesPlayerModel", &Projectile::usesPlayerModel);
  r.Field("blastPower", &Projectile::blastPower);
  r.Field("blastRange", &Projectile::blastRange);
  r.Field("blastRadius", &Projectile::blastRadius).Min(0);
  r.Field("path", &Projectile::path);
  r.Field("moveSpeed", &Projectile::moveSpeed).Min(0);
  r.Field("flying", &Projectile::flying);
  r.Field("blastRadiusByModel", &Projectile::blastRadiusByModel).Min(0);
  r.Field("liftByModel", &Projectile::liftByModel);
  r.Field("forceByModel", &Projectile::forceByModel);
  r.Field("forceRadiusByModel", &Projectile::forceRadiusByModel).Min(0);
  r.Field("carrier", &Projectile::carrier);
  r.Field("bonusLevel", &Projectile::bonusLevel);
  r.Field("blastPool", &Projectile::blastPool);
  r.Field("session", &Projectile::session);
  r.Field("haptics", &Projectile::haptics);
  r.Method("LaunchDefendMissile", &Projectile::LaunchDefendMissile);
  r.Method("ExplodeDefendMissile", &Projectile::ExplodeDefendMissile);
  r.Method("ExplodeBomb", &Projectile::ExplodeBomb);
  r.Method("UpgradeModel", &Projectile::UpgradeModel);
  r.Method("PlayDeathBlast", &Projectile::PlayDeathBlast);
  r.Method("ExplodeBonusRocket", &Projectile::ExplodeBonusRocket);
  r.Method("ExplodeOnBonusKill", &Projectile::ExplodeOnBonusKill);
  // A launch overwrites blastRadius from this table, and an empty table gives 0, a blast without
  // reach.
  r.Validate([](Projectile& b, sg::Validator& v) {
    if (b.isDefendMissile && !b.isBonusRocket && b.blastRadiusByModel.empty())
      v.Error("blastRadiusByModel", "a defend missile needs a blast radius for at least one rocket model");
  });
}

// Looked up on first need, because OnEnable may want it before Start has run. The result can be
// null, so callers test it.
LevelSession* Projectile::Session() {
  if (!session) session = LevelSession::Instance;
  return session.get();
}

// With three entries, model 5 reads entry 2 and model -1 reads entry 0.
float Projectile::ByModel(const std::vector<float>& table, int no) {
  if (table.empty()) return 0;
  return table[static_cast<std::size_t>(std::clamp(no, 0, static_cast<int>(table.size()) - 1))];
}

void Projectile::ShowModel(int no, bool on) {
  if (!rocketModels) return;
  if (sg::Transform* child = rocketModels->GetChild(no)) child->gameObject().SetActive(on);
}

void Projectile::OnEnable() {
  LevelSession* session = Session();
  if (isDefendMissile && !isBonusRocket) return;  // the launch picks the model
  // The model must be settled first, since both the shown child and the table lookups below depend
  // on it.
  if (usesPlayerModel && session) model = session->rocketModel;
  ShowModel(model, true);
  if (carrier) {
    // A bomb of the carrier's cluster is as strong as the carrier's tables say for its model.
    auto entry = [this](const std::vector<int>& table) {
      if (table.empty()) return 0.0f;
      return static_cast<float>(table[static_cast<std::size_t>(std::clamp(model, 0, static_cast<int>(table.size()) - 1))]);
    };
    blastPower = entry(carrier->blastPowerByModel);
    blastRange = entry(carrier->blastRangeByModel);
    blastRadius = entry(carrier->blastRadiusByModel);
  }
}

void Projectile::OnDisable() {
  // Hidden before the reset; the other way round child 0 would be hidden and the real model left
  // on.
  ShowModel(model, false);
  model = 0;
}

void Projectile::Start() {
  if (!haptics) haptics = VibrationManager::instance;
}

void Projectile::OnTriggerEnter(sg::Collider& other) {
  (void)other;
  // A defend missile ignores contacts; a bonus rocket with the defend flag set is a bonus rocket.
  if (isDefendMissile && !isBonusRocket) return;
  if (isBonusRocket) return BonusContact(other);
  if (!isBonusRocket) BombRunContact(other);
}

// Defend missile -------------------------------------------------------------------------------

void Projectile::LaunchDefendMissile() {
  LevelSession* session = Session();
  if (path.empty()) {
    sg::log::Warn("{}: a defend missile was launched without a path", gameObject().path());
    return;
  }
  flying = true;
  waypointIndex_ = 0;
  sg::Transform& t = transform();
  sg::Tweens& tw = sg::Tweens::Of(world());
  // A missile restarted in flight drops its old scale and spin.
  tw.KillTarget(t);
  t.SetLocalScale(sg::Vector3::one() * kLaunchScale);
  tw.Scale(t, kFlightScale, kGrowSeconds);
  t.SetRotation(sg::Quaternion::Euler(-90, 90, 90));
  t.SetPosition(path[0]);
  // The missile already stands on its first waypoint, so the first Update only moves the target on
  // to path[1]. A path of one point explodes on that Update.
  waypoint_ = path[0];
  ShowModel(model, false);
  model = session ? session->rocketModel : 0;
  ShowModel(model, true);
  blastRadius = ByModel(blastRadiusByModel, model);
  if (model < kFirstSteeredModel) {
    sg::Random& rnd = world().random();
    float x = static_cast<float>(rnd.Range(0, 180));
    float y = static_cast<float>(rnd.Range(0, 180));
    tw.Rotate(t, sg::Vector3(x, y, 0), kSpinSeconds).SetEase(sg::Ease::Linear);
  }
  // Rearms the blast. Nothing else clears this flag, so a bomb that has gone off stays spent.
  isExploded_ = false;
}

void Projectile::Update() {
  if (!flying || path.empty()) return;
  sg::Transform& t = transform();
  const float dt = world().time().deltaTime;
  sg::Vector3 pos = t.position();
  if (sg::Vector3::Distance(pos, waypoint_) < kWaypointReach) {
    const int last = static_cast<int>(path.size()) - 1;
    if (waypointIndex_ < last) {
      ++waypointIndex_;
      waypoint_ = path[static_cast<std::size_t>(waypointIndex_)];
    } else {
      waypointIndex_ = 0;
      // Flying ends before the blast deactivates the missile, so enabling it again does not resume
      // the old flight.
      flying = false;
      if (LevelSession* session = Session()) session->DefendShake(pos);
      ExplodeDefendMissile();
      waypoint_ = path[0];
    }
    return;
  }
  t.SetPosition(sg::Vector3::MoveTowards(pos, waypoint_, moveSpeed * dt));
  // Steering begins with the leg to path[3]; until then these models keep the launch rotation.
  if (model >= kFirstSteeredModel && waypointIndex_ > 2) {
    sg::Vector3 to = waypoint_ - t.position();
    // MoveTowards can land exactly on the waypoint, which leaves no direction to look along.
    if (to.sqrMagnitude() > 1e-8f) {
      sg::Quaternion aim = sg::Quaternion::LookRotation(to.normalized(), sg::Vector3::up());
      // At a frame of 0.02 s the factor is 0.4, so the nose closes 40 % of the remaining angle.
      t.SetRotation(sg::Quaternion::Slerp(t.rotation(), aim, kSteerRate * dt));
    }
  }
}

void Projectile::ExplodeDefendMissile() {
  if (isExploded_) return;
  isExploded_ = true;
  sg::Vector3 pos = transform().position();
  if (blastPool) blastPool->PlayBlast(pos, model, false);
  sg::Physics& physics = sg::Physics::Of(world());
  // Enemies walk in the frame's update; the blast must see where they are now.
  physics.SyncTransforms();
  const float up = ByModel(liftByModel, model);
  const float power = ByModel(forceByModel, model);
  const float radius = ByModel(forceRadiusByModel, model);
  // One blast counts once for each enemy, however many of its volumes it reaches.
  std::unordered_set<const GroundPerson*> hit;
  std::vector<sg::Ref<GroundPerson>> victims;
  for (sg::Collider* c : physics.OverlapSphere(pos, blastRadius)) {
    if (!c->gameObject().CompareTag("enemy")) continue;
    GroundPerson* e = c->GetComponentInParent<GroundPerson>();
    if (e && hit.insert(e).second) victims.emplace_back(e);
  }
  for (auto& e : victims)
    if (e) e->KillByMissile(pos, up, power, radius);
  if (!haptics) haptics = VibrationManager::instance;
  if (haptics) haptics->VibrateCollect();
  gameObject().SetActive(false);
}

// Bomb run -------------------------------------------------------------------------------------

void Projectile::ExplodeBomb() {
  // A bomb can touch several parts, and the contact code below tests this flag too; only the first
  // call blasts.
  if (isExploded_) return;
  isExploded_ = true;
  sg::Vector3 pos = transform().position();
  if (blastPool) blastPool->PlayBlast(pos, model, false);
  sg::Physics& physics = sg::Physics::Of(world());
  physics.SyncTransforms();
  for (sg::Collider* c : physics.OverlapSphere(pos, blastRadius)) {
    if (!c->gameObject().CompareTag("pieces")) continue;
    // Losing the tag keeps a piece from being pushed again, by a second collider on the same
    // object or by a later bomb.
    c->gameObject().SetTag("Untagged");
    if (sg::Rigidbody* body = c->attachedRigidbody()) {
      body->isKinematic = false;
      // The upward kick equals the model number: none for model 0, an impulse of 3 for model 3.
      body->AddForce(sg::Vector3::up() * static_cast<float>(model), sg::ForceMode::Impulse);
      // While blastRadius chose the pieces, the push itself works with ten times the power and
      // range, so a blastRange of 2 acts over 20.
      body->AddExplosionForce(blastPower * 10, pos, blastRange * 10);
    }
  }
  if (LevelSession* session = Session()) session->Shake(pos);
  gameObject().SetActive(false);
}

void Projectile::BombRunContact(sg::Collider& other) {
  BombCarrier* carrier = this->carrier.get();
  if (!carrier) return;
  sg::GameObject& o = other.gameObject();
  // Read before the retagging below, so the first bomb still counts as on a part after its target
  // becomes "airstrike".
  const bool part = o.CompareTag("part");
  if (part && !carrier->cityBreaking) {
    // Only the first bomb on the city starts its break.
    if (carrier->Stars() != 0) o.SetTag("airstrike");
    // Set before the call, so that other bombs' contacts find the break under way.
    carrier->cityBreaking = true;
    carrier->StartCityBreak();
    if (blastPool) blastPool->transform().SetLocalScale(sg::Vector3::one() * kCityBlastScale);
    // In air-strike mode every bomb breaks the building it touches, this first one too: its
    // blast is the air-strike blast below.
    if (!carrier->airStrikeMode) ExplodeBomb();
    if (AudioManager* audio = AudioManager::instance.get()) audio->StopBombSound();
  }
  // Outside air-strike mode the first bomb has exploded above, and isExploded_ keeps it from the
  // later-bomb branch.
  if (carrier->airStrikeMode && !isExploded_ && (part || o.CompareTag("airstrike"))) {
    LevelSession* session = Session();
    if (session) session->Shake(transform().position());
    if (blastPool) blastPool->transform().SetLocalScale(sg::Vector3::one() * kCityBlastScale);
    // Doubled for this one blast: a radius of 3 reaches 6, and OnEnable reads the carrier's table
    // afresh.
    blastRadius *= 2;
    ExplodeBomb();
    if (auto* building = other.GetComponentInParent<BreakableBuilding>()) building->Break();
    if (session && !session->isSlowMotion) session->StartSlowMotion();
  } else if (part && !isExploded_) {
    // A later bomb on the city blasts the pieces around it and nothing more.
    ExplodeBomb();
  }
  // Each bomb reports the ground once, even if it touches several ground colliders.
  if (o.CompareTag("Ground") && !grounded_) {
    grounded_ = true;
    carrier->BombGrounded();
  }
}

// Bonus rocket --------------------------------------------------------------------------------

void Projectile::FireBonusRocket(sg::Vector3 pos) {
  sg::Transform& t = transform();
  sg::Tweens& tw = sg::Tweens::Of(world());
  // A pooled rocket fired again drops its old flight.
  tw.KillTarget(t);
  // Local zero is the parent's position; the aim below is measured from there, so this comes
  // first.
  t.SetLocalPosition(sg::Vector3::zero());
  gameObject().SetActive(true);
  sg::Vector3 to = pos - t.position();
  if (to.sqrMagnitude() > 1e-8f) t.SetRotation(sg::Quaternion::LookRotation(to.normalized(), sg::Vector3::up()));
  // The callback checks this Ref in case the rocket is destroyed in flight. The flight lasts 0.6 s
  // at any distance: 30 units mean 50 units per second.
  sg::Ref<Projectile> self(this);
  // A rocket that meets nothing just vanishes at the point.
  tw.Move(t, pos, kBonusFlightSeconds).SetEase(sg::Ease::Linear).OnComplete([self] {
    if (self) self->gameObject().SetActive(false);
  });
}

void Projectile::BonusContact(sg::Collider& other) {
  if (!other.gameObject().CompareTag("enemy")) return;
  BonusVehicle* vehicle = other.GetComponentInParent<BonusVehicle>();
  if (!vehicle) return;
  const sg::Vector3 pos = transform().position();
  // False leaves the vehicle in play and costs only the rocket; true is handled as a kill, scored
  // before the vehicle is recycled.
  if (!vehicle->TakeHit()) {
    ExplodeBonusRocket();
    return;
  }
  ExplodeOnBonusKill();
  if (bonusLevel) {
    bonusLevel->AddKill(pos);
    bonusLevel->RecycleVehicle(*vehicle);
  }
}

// Sets no isExploded_, unlike the bomb's and the missile's blasts, so a pooled rocket can go off
// on each flight.
void Projectile::ExplodeBonusRocket() {
  const sg::Vector3 pos = transform().position();
  sg::Tweens::Of(world()).KillTarget(transform());
  if (blastPool) blastPool->PlayBlast(pos, model, false);
  if (LevelSession* session = Session()) session->Shake(pos);
  gameObject().SetActive(false);
}

void Projectile::ExplodeOnBonusKill() {
  const sg::Vector3 pos = transform().position();
  if (LevelSession* session = Session()) session->Shake(pos);
  ExplodeBonusRocket();
  if (blastPool) blastPool->PlayBonusBlast(pos);
  if (!haptics) haptics = VibrationManager::instance;
  if (haptics) haptics->VibrateCollect();
}

void Projectile::UpgradeModel() {
  if (!rocketModels) return;
  for (int i = 0; i < rocketModels->childCount(); ++i) ShowModel(i, false);
  LevelSession* session = Session();
  int pref = session ? session->rocketModel : 0;
  // One step per call, held by the last child and the session's model: with six models and a
  // session model of 4, model 3 becomes 4 and then stays.
  if (model < rocketModels->childCount() - 1 && model < pref) ++model;
  ShowModel(model, true);
}

void Projectile::PlayDeathBlast(bool noParticles) {
  (void)noParticles;  // kept for the scene's controls; it changes nothing
  if (!blastPool) return;
  blastPool->transform().SetLocalScale(sg::Vector3::one() * 0.75f);
  blastPool->PlayBlast(transform().position(), model, false);
}

SG_REGISTER_COMPONENT(Projectile)

}  // namespace game
