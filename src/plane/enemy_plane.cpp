/*
 * Flies one enemy plane from its spawn point to a hold point and, once it is both there and
 * released, lets it attack. Start takes the type from the level's plan and PickType may draw a
 * lower one; types 0 and 1 then fly at the camera, the others launch rockets. Bullets go through
 * Hurt and contact with the player through Kill, and both end in Dead, which reports to the
 * manager, scatters the debris and schedules the object's destruction.
 */
#include "plane/enemy_plane.h"

#include <algorithm>

#include "plane/air_wave_manager.h"
#include "plane/enemy_health_bar.h"
#include "plane/gun_turret.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rocketrun/enemy_missile.h"
#include "session/level_session.h"

namespace game {

void EnemyPlane::Reflect(sg::TypeBuilder<EnemyPlane>& r) {
  r.Field("holdPoint", &EnemyPlane::holdPoint);
  r.Field("Cam", &EnemyPlane::Cam);
  r.Field("facingPivot", &EnemyPlane::facingPivot);
  r.Field("rollPivot", &EnemyPlane::rollPivot);
  r.Field("spawnX", &EnemyPlane::spawnX);
  r.Field("chaseSpeed", &EnemyPlane::chaseSpeed).Min(0);
  r.Field("healthLeft", &EnemyPlane::healthLeft);
  r.Field("activeModel", &EnemyPlane::activeModel);
  r.Field("debrisPieces", &EnemyPlane::debrisPieces);
  r.Field("debrisEffects", &EnemyPlane::debrisEffects);
  r.Field("damage", &EnemyPlane::damage);
  r.Field("typeModels", &EnemyPlane::typeModels).Required();
  r.Field("offscreenIndicator", &EnemyPlane::offscreenIndicator);
  r.Field("bodyMeshes", &EnemyPlane::bodyMeshes);
  r.Field("propellerMeshes", &EnemyPlane::propellerMeshes);
  r.Field("skins", &EnemyPlane::skins);
  r.Field("health", &EnemyPlane::health);
  r.Field("speed", &EnemyPlane::speed);
  r.Field("missileDelay", &EnemyPlane::missileDelay).Min(0);
  r.Field("missiles", &EnemyPlane::missiles);
  r.Field("bigMissiles", &EnemyPlane::bigMissiles);
  r.Field("healthBarPoint", &EnemyPlane::healthBarPoint);
  r.Field("healthBar", &EnemyPlane::healthBar);
  r.Field("airWaves", &EnemyPlane::airWaves);
  r.Field("turret", &EnemyPlane::turret);
  r.Field("session", &EnemyPlane::session);
  r.Field("isShowcase", &EnemyPlane::isShowcase);
  r.Field("showcaseHoldPoints", &EnemyPlane::showcaseHoldPoints);
  r.Field("showcaseSpawnPoints", &EnemyPlane::showcaseSpawnPoints);
  r.Field("isReleased", &EnemyPlane::isReleased);
  r.Method("Hurt", &EnemyPlane::Hurt);
  r.Method("Kill", &EnemyPlane::Kill);
  r.Method("Dead", &EnemyPlane::Dead);
  r.Method("Blast", &EnemyPlane::Blast);
  r.Validate([](EnemyPlane& p, sg::Validator& v) {
    if (p.health.size() < kTypes || p.speed.size() < kTypes)
      v.Error("health", "health and speed need an entry for each of the four plane types");
    if (p.skins.empty()) v.Error("skins", "at least one skin is needed");
    if (p.typeModels && p.typeModels->childCount() < kTypes)
      v.Error("typeModels", "one child per plane type (four) is needed");
  });
}

// A linked manager wins over the shared one. Either may be missing, so callers test the result.
AirWaveManager* EnemyPlane::Manager() const { return airWaves ? airWaves.get() : AirWaveManager::Instance.get(); }
LevelSession* EnemyPlane::Session() const { return session ? session.get() : LevelSession::Instance.get(); }

void EnemyPlane::Start() {
  sg::Random& rnd = world().random();
  if (isShowcase && showcaseSpawnPoints && showcaseHoldPoints && showcaseSpawnPoints->childCount() > 0 && showcaseHoldPoints->childCount() > 0) {
    sg::Transform* s = showcaseSpawnPoints->GetChild(rnd.Range(0, showcaseSpawnPoints->childCount()));
    // Detaching takes the point out of the parent's children, so a later draw from the same parent
    // cannot pick it again.
    s->SetParent(nullptr, true);
    sg::Transform* m = showcaseHoldPoints->GetChild(rnd.Range(0, showcaseHoldPoints->childCount()));
    holdPoint = m;
    m->SetParent(nullptr, true);
    MovePlane(s->position(), m);
  }
  AirWaveManager* manager = Manager();
  int u = std::clamp(manager ? manager->UnlockedPlane() : 0, 0, kTypes - 1);
  planeType_ = u;
  // Health and speed follow the level's type and are read before PickType may draw a lower model.
  if (u < static_cast<int>(health.size())) healthLeft = totalHealth_ = static_cast<float>(health[u]);
  if (u < static_cast<int>(speed.size())) chaseSpeed = static_cast<float>(speed[u]);
  PickType(u);
}

void EnemyPlane::PickType(int no) {
  int t = 0;
  if (no != 0) {
    // Any type up to the level's own can come: for type 2 that is 0, 1 or 2. The result replaces
    // planeType_, which later decides how Update attacks.
    t = world().random().Range(0, planeType_ + 1);
    planeType_ = t;
  }
  sg::Transform* kind = typeModels ? typeModels->GetChild(t) : nullptr;
  if (!kind) {
    sg::log::Warn("{}: EnemyPlane has no model for plane type {}", gameObject().path(), t);
    return;
  }
  kind->gameObject().SetActive(true);
  // Child order matters in a type model: child 0 is the flying model, child 1 holds the debris
  // pieces.
  if (sg::Transform* model = kind->GetChild(0)) {
    activeModel = &model->gameObject();
    activeModel->SetActive(true);
  }
  std::shared_ptr<sg::Material> skinMaterial;
  if (!skins.empty()) skinMaterial = skins[world().random().Range(0, static_cast<int>(skins.size()))];
  // One material per renderer here, so the body's list with its first entry replaced is skinMaterial.
  if (sg::Transform* debris = kind->GetChild(1)) {
    for (int i = 0; i < debris->childCount(); ++i) {
      sg::GameObject& piece = debris->GetChild(i)->gameObject();
      if (auto* rb = piece.GetComponent<sg::Rigidbody>()) debrisPieces.push_back(rb);
      if (auto* mr = piece.GetComponent<sg::MeshRenderer>(); mr && skinMaterial) mr->SetMaterial(skinMaterial);
    }
  }
  if (t == 2 && t < static_cast<int>(bodyMeshes.size()) && bodyMeshes[t] && skinMaterial) bodyMeshes[t]->SetMaterial(skinMaterial);
  SetJetSkin(t, skinMaterial);
}

void EnemyPlane::SetJetSkin(int no, const std::shared_ptr<sg::Material>& skinMaterial) {
  if (!skinMaterial) return;
  // The carrier's body wears the skin as its second material; with one material per renderer
  // both cases set the same one.
  if (no >= 0 && no < static_cast<int>(bodyMeshes.size()) && bodyMeshes[no]) bodyMeshes[no]->SetMaterial(skinMaterial);
  for (auto& p : propellerMeshes)
    if (p) p->SetMaterial(skinMaterial);
}

void EnemyPlane::MovePlane(sg::Vector3 startPos, sg::Transform* hold) {
  holdPoint = hold;
  transform().SetPosition(startPos);
  spawnX = startPos.x;
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (rollPivot) {
    float r = static_cast<float>(world().random().Range(kRollMin, kRollMax + 1));
    // Planes from the right roll the opposite way to those from the left; the two yoyo loops bring
    // the roll back to where it began.
    if (spawnX > 0) r = -r;
    tw.LocalRotate(*rollPivot, sg::Vector3(0, 0, r), kRollSeconds)
        .SetEase(sg::Ease::Linear)
        .SetLoops(2, sg::LoopType::Yoyo);
  }
  // The plane may be destroyed during the approach, so the callback tests a reference.
  sg::Ref<EnemyPlane> self(this);
  // Without a hold point atHold_ is not set, and Update then makes no attack.
  if (hold) {
    tw.Move(transform(), hold->position(), kApproachSeconds).OnComplete([self] {
      if (!self) return;
      self->isMoving_ = false;
      self->atHold_ = true;
    });
  }
  isMoving_ = true;
  gameObject().SetActive(true);
}

void EnemyPlane::Update() {
  if (isMoving_ && facingPivot && Cam) facingPivot->LookAt(Cam->position());
  if (isShowcase || !atHold_ || !isReleased) return;
  // These types keep closing in on the camera; touching the player ends the flight through Kill.
  if (planeType_ == 0 || planeType_ == 1) {
    if (!Cam) return;
    transform().SetPosition(
        sg::Vector3::MoveTowards(transform().position(), Cam->position(), chaseSpeed * world().time().deltaTime));
    return;
  }
  if (missilesLaunched_ + 1 < static_cast<int>(missiles.size())) LaunchMissile(planeType_ == 3);
}

void EnemyPlane::LaunchMissile(bool isBig) {
  // Replaces the list for good, so from here on the launch count indexes the big rockets.
  if (isBig) missiles = bigMissiles;
  if (missilesLaunched_ >= static_cast<int>(missiles.size())) return;
  if (!firstMissileSent_) {
    firstMissileSent_ = true;
  } else {
    // The first rocket goes at once, and the missileDelay set in the scene times only the second.
    // Each later gap is drawn at random when the previous wait ends.
    if (missileTimer_ < missileDelay) {
      missileTimer_ += world().time().deltaTime;
      return;
    }
    missileDelay = world().random().Range(kLaterMissileMin, kLaterMissileMax);
    missileTimer_ = 0;
  }
  if (EnemyMissile* rocket = missiles[missilesLaunched_].get()) rocket->gameObject().SetActive(true);
  ++missilesLaunched_;
  // A launched rocket is a target of its own, so the wave cannot end while it is still counted,
  // even if this plane is shot down.
  if (AirWaveManager* manager = Manager()) ++manager->targetsLeft;
}

void EnemyPlane::OnTriggerEnter(sg::Collider& other) {
  if (other.CompareTag("bullet") && !isDead_) {
    Hurt();
    sg::Vector3 at = other.transform().position();
    other.gameObject().SetActive(false);
    if (AirWaveManager* manager = Manager()) manager->PlayHit(at, 0);
  }
  if (other.CompareTag("Player")) Kill();
}

void EnemyPlane::Hurt() {
  // The bullet that finds health at 0 is the one that kills, so health 3 takes four hits. That is
  // why the bar gets the total plus one: it shows 3/4, 2/4 and 1/4 before the last.
  if (healthLeft > 0) {
    if (healthBar)
      healthBar->ShowFor(gameObject().name(), totalHealth_ + 1, healthLeft,
                        healthBarPoint ? healthBarPoint->position() : transform().position(), &transform());
    healthLeft -= 1;
    return;
  }
  if (healthBar) healthBar->Reset();
  // Set before Dead, since the object stays around for its debris and further bullets must no
  // longer count.
  isDead_ = true;
  Dead();
  if (offscreenIndicator) offscreenIndicator->SetEnabled(false);
  gameObject().SetTag("Untagged");
}

// Ramming costs the turret health, yet through Dead the plane still counts as a kill for the wave.
void EnemyPlane::Kill() {
  if (turret) turret->Hurt(damage);
  Dead();
}

void EnemyPlane::Dead() {
  sg::Vector3 at = transform().position();
  if (AirWaveManager* manager = Manager()) manager->CheckWave(at);
  if (activeModel) activeModel->SetActive(false);
  Blast();
  if (AirWaveManager* manager = Manager()) manager->PlayBlast(at);
  // Stops Update, so the wreck no longer chases or fires while its debris flies.
  SetEnabled(false);
}

void EnemyPlane::Blast() {
  sg::Vector3 at = transform().position();
  // A piece leaves this list once it carries an effect, so with five pieces and three effects
  // three different pieces burn.
  std::vector<sg::Rigidbody*> free;
  for (auto& piece : debrisPieces) {
    if (!piece) continue;
    piece->gameObject().SetActive(true);
    // A kinematic body ignores forces, so this must come before the explosion.
    piece->isKinematic = false;
    piece->AddExplosionForce(kBlastForce, at, kBlastRadius);
    free.push_back(piece.get());
  }
  for (auto& fx : debrisEffects) {
    if (!fx || free.empty()) continue;
    int i = world().random().Range(0, static_cast<int>(free.size()));
    fx->SetParent(&free[i]->transform(), false);
    fx->SetLocalPosition(sg::Vector3::zero());
    fx->SetLocalRotation(sg::Quaternion::identity());
    fx->gameObject().SetActive(true);
    free.erase(free.begin() + i);
  }
  if (LevelSession* levelSession = Session()) levelSession->Shake(at);
  world().Destroy(&gameObject(), kDebrisSeconds);
}

void EnemyPlane::MissileHit(sg::Vector3 pos, bool isDead, bool isMoving) {
  AirWaveManager* manager = Manager();
  if (!manager) return;
  if (!isDead) {
    manager->PlayHit(pos, 1);
    return;
  }
  // Takes back the target that LaunchMissile added; without isMoving only the effect plays and the
  // wave count stays.
  if (isMoving) manager->CheckRocketWave(pos);
  manager->PlayRocketHit(pos);
}

SG_REGISTER_COMPONENT(EnemyPlane)

}  // namespace game
