/*
 * Runs one enemy plane from the choice of its type to its debris. Start settles type, health,
 * speed and skin, and MovePlane flies the plane to its hold position. The end of that flight sets
 * moveNear_, which together with movePlane lets Update go on to chasing or launching rockets.
 * Bullets come in through Hurt and contact with the player through Kill, and both lead to Dead,
 * which reports to the manager, hides the model and calls Blast. Blast throws the pieces that
 * ActivePlane collected, so without a successful ActivePlane there is no debris to throw.
 */
#include "plane/ai_plane.h"

#include <algorithm>

#include "plane/ai_manager.h"
#include "plane/plane_health_show.h"
#include "plane/shooter_cntrl.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "rocketrun/rocket_obs.h"
#include "session/gamemanager.h"

namespace game {

void AIPlane::Reflect(sg::TypeBuilder<AIPlane>& r) {
  r.Field("movePos", &AIPlane::movePos);
  r.Field("Cam", &AIPlane::Cam);
  r.Field("rotObj", &AIPlane::rotObj);
  r.Field("curveObj", &AIPlane::curveObj);
  r.Field("xPos", &AIPlane::xPos);
  r.Field("followSpeed", &AIPlane::followSpeed).Min(0);
  r.Field("planeHealth", &AIPlane::planeHealth);
  r.Field("planeObj", &AIPlane::planeObj);
  r.Field("planePieces", &AIPlane::planePieces);
  r.Field("particleseffects", &AIPlane::particleseffects);
  r.Field("damage", &AIPlane::damage);
  r.Field("planeParent", &AIPlane::planeParent).Required();
  r.Field("planeIndicator", &AIPlane::planeIndicator);
  r.Field("jetMeshes", &AIPlane::jetMeshes);
  r.Field("propellerMeshes", &AIPlane::propellerMeshes);
  r.Field("jetImgs", &AIPlane::jetImgs);
  r.Field("health", &AIPlane::health);
  r.Field("speed", &AIPlane::speed);
  r.Field("missileDelay", &AIPlane::missileDelay).Min(0);
  r.Field("rockets", &AIPlane::rockets);
  r.Field("Bigrockets", &AIPlane::Bigrockets);
  r.Field("healthPos", &AIPlane::healthPos);
  r.Field("phShow", &AIPlane::phShow);
  r.Field("aM", &AIPlane::aM);
  r.Field("sC", &AIPlane::sC);
  r.Field("gM", &AIPlane::gM);
  r.Field("isShow", &AIPlane::isShow);
  r.Field("moveTrans", &AIPlane::moveTrans);
  r.Field("startPosTrans", &AIPlane::startPosTrans);
  r.Field("movePlane", &AIPlane::movePlane);
  r.Method("Hurt", &AIPlane::Hurt);
  r.Method("Kill", &AIPlane::Kill);
  r.Method("Dead", &AIPlane::Dead);
  r.Method("Blast", &AIPlane::Blast);
  r.Validate([](AIPlane& p, sg::Validator& v) {
    // Start clamps the type to 0 to 3 and uses it as the index into both lists, so fewer than four
    // entries would leave some type with the default values.
    if (p.health.size() < kTypes || p.speed.size() < kTypes)
      v.Error("health", "health and speed need an entry for each of the four plane types");
    if (p.jetImgs.empty()) v.Error("jetImgs", "at least one skin is needed");
    if (p.planeParent && p.planeParent->childCount() < kTypes)
      v.Error("planeParent", "one child per plane type (four) is needed");
  });
}

// The reference set on the plane wins over the global instance. Both can be null, so callers test
// the result before using it.
AIManager* AIPlane::Manager() const { return aM ? aM.get() : AIManager::Instance.get(); }
gamemanager* AIPlane::Session() const { return gM ? gM.get() : gamemanager::Instance.get(); }

void AIPlane::Start() {
  sg::Random& rnd = world().random();
  // A show plane sends itself off, with a random start and target taken from the two parents. Both
  // parents need at least one child, because the random index is drawn from their child counts.
  if (isShow && startPosTrans && moveTrans && startPosTrans->childCount() > 0 && moveTrans->childCount() > 0) {
    sg::Transform* s = startPosTrans->GetChild(rnd.Range(0, startPosTrans->childCount()));
    // Detached with its world position kept, so later movement of the old parent no longer shifts
    // the point, and the next plane that draws from that parent cannot pick it again.
    s->SetParent(nullptr, true);
    sg::Transform* m = moveTrans->GetChild(rnd.Range(0, moveTrans->childCount()));
    movePos = m;
    m->SetParent(nullptr, true);
    MovePlane(s->position(), m);
  }
  AIManager* manager = Manager();
  int u = std::clamp(manager ? manager->SetPlaneUnlock() : 0, 0, kTypes - 1);
  // Must be set before ActivePlane, which uses it as the upper limit of its own draw.
  planeNo_ = u;
  if (u < static_cast<int>(health.size())) planeHealth = totalHealth_ = static_cast<float>(health[u]);
  if (u < static_cast<int>(speed.size())) followSpeed = static_cast<float>(speed[u]);
  ActivePlane(u);
}

void AIPlane::ActivePlane(int no) {
  int t = 0;
  if (no != 0) {
    // The upper bound is exclusive, hence the + 1: with planeNo_ at 2 the draw gives 0, 1 or 2.
    // The result is written back because Update decides between chasing and shooting by planeNo_.
    t = world().random().Range(0, planeNo_ + 1);
    planeNo_ = t;
  }
  sg::Transform* kind = planeParent ? planeParent->GetChild(t) : nullptr;
  if (!kind) {
    sg::log::Warn("{}: AIPlane has no model for plane type {}", gameObject().path(), t);
    return;
  }
  kind->gameObject().SetActive(true);
  // Under each type's node, child 0 is the intact model and child 1 holds the debris pieces. They
  // are siblings, so Dead can hide the model while Blast shows the pieces.
  if (sg::Transform* model = kind->GetChild(0)) {
    planeObj = &model->gameObject();
    planeObj->SetActive(true);
  }
  std::shared_ptr<sg::Material> mj;
  if (!jetImgs.empty()) mj = jetImgs[world().random().Range(0, static_cast<int>(jetImgs.size()))];
  // One material per renderer here, so the body's list with its first entry replaced is mj.
  if (sg::Transform* debris = kind->GetChild(1)) {
    for (int i = 0; i < debris->childCount(); ++i) {
      sg::GameObject& piece = debris->GetChild(i)->gameObject();
      if (auto* rb = piece.GetComponent<sg::Rigidbody>()) planePieces.push_back(rb);
      if (auto* mr = piece.GetComponent<sg::MeshRenderer>(); mr && mj) mr->SetMaterial(mj);
    }
  }
  if (t == 2 && t < static_cast<int>(jetMeshes.size()) && jetMeshes[t] && mj) jetMeshes[t]->SetMaterial(mj);
  SetJetSkin(t, mj);
}

// Without a material the meshes keep what they wear. The propellers are painted whatever the type,
// while only the body mesh at index no is touched.
void AIPlane::SetJetSkin(int no, const std::shared_ptr<sg::Material>& mj) {
  if (!mj) return;
  // The carrier's body wears the skin as its second material; with one material per renderer
  // both cases set the same one.
  if (no >= 0 && no < static_cast<int>(jetMeshes.size()) && jetMeshes[no]) jetMeshes[no]->SetMaterial(mj);
  for (auto& p : propellerMeshes)
    if (p) p->SetMaterial(mj);
}

void AIPlane::MovePlane(sg::Vector3 startPos, sg::Transform* movep) {
  movePos = movep;
  transform().SetPosition(startPos);
  xPos = startPos.x;
  sg::Tweens& tw = sg::Tweens::Of(world());
  if (curveObj) {
    float r = static_cast<float>(world().random().Range(kRollMin, kRollMax + 1));
    // The roll mirrors with the side the plane comes from: a draw of 50 stays 50 for a start at x
    // = -8 and becomes -50 at x = 8. The two yoyo loops take 2.7 s, so the plane is level again
    // before the 3 s approach ends.
    if (xPos > 0) r = -r;
    tw.LocalRotate(*curveObj, sg::Vector3(0, 0, r), kRollSeconds)
        .SetEase(sg::Ease::Linear)
        .SetLoops(2, sg::LoopType::Yoyo);
  }
  // The callback holds a checked reference because the plane can be shot down and destroyed before
  // the approach is over. Without a target no tween is made, so moveNear_ stays false and Update
  // never gets past the approach.
  sg::Ref<AIPlane> self(this);
  if (movep) {
    tw.Move(transform(), movep->position(), kApproachSeconds).OnComplete([self] {
      if (!self) return;
      self->isMoving_ = false;
      self->moveNear_ = true;
    });
  }
  isMoving_ = true;
  gameObject().SetActive(true);
}

void AIPlane::Update() {
  if (isMoving_ && rotObj && Cam) rotObj->LookAt(Cam->position());
  // Three conditions hold the plane back: a show plane never attacks, the approach must be
  // finished, and movePlane must have been set.
  if (isShow || !moveNear_ || !movePlane) return;
  if (planeNo_ == 0 || planeNo_ == 1) {
    if (!Cam) return;
    // The step scales with frame time: at followSpeed 3 and a frame of 0.02 s the plane closes in
    // by 0.06 units.
    transform().SetPosition(
        sg::Vector3::MoveTowards(transform().position(), Cam->position(), followSpeed * world().time().deltaTime));
    return;
  }
  if (rocketCount_ + 1 < static_cast<int>(rockets.size())) ShootMissile(planeNo_ == 3);
}

void AIPlane::ShootMissile(bool isBig) {
  // The swap comes before the bounds check so that the check and the launch index use the same
  // list.
  if (isBig) rockets = Bigrockets;
  if (rocketCount_ >= static_cast<int>(rockets.size())) return;
  // The first rocket leaves at once. The second waits for the configured missileDelay, and each
  // launch after the first draws a new delay between 1.5 and 4.1 s for the next one.
  if (!isFirst_) {
    isFirst_ = true;
  } else {
    if (missileTimer_ < missileDelay) {
      missileTimer_ += world().time().deltaTime;
      return;
    }
    missileDelay = world().random().Range(kLaterMissileMin, kLaterMissileMax);
    missileTimer_ = 0;
  }
  // An empty slot launches nothing but still uses up its turn and still raises the manager's
  // planeCount.
  if (rocketObs* rocket = rockets[rocketCount_].get()) rocket->gameObject().SetActive(true);
  ++rocketCount_;
  if (AIManager* manager = Manager()) ++manager->planeCount;
}

void AIPlane::OnTriggerEnter(sg::Collider& other) {
  // A dead plane stays in the scene until its debris is removed, and the isDead_ test keeps
  // bullets from running Hurt, and through it Dead, again in that time.
  if (other.CompareTag("bullet") && !isDead_) {
    Hurt();
    sg::Vector3 at = other.transform().position();
    other.gameObject().SetActive(false);
    if (AIManager* manager = Manager()) manager->PlayHit(at, 0);
  }
  if (other.CompareTag("Player")) Kill();
}

void AIPlane::Hurt() {
  // Health reaching zero does not kill; the next hit does. With health 3 the first three hits
  // bring it to 0 and the fourth destroys the plane, which is why the bar's total is totalHealth_
  // + 1. The bar is given the value from before the subtraction.
  if (planeHealth > 0) {
    if (phShow)
      phShow->SetFiller(gameObject().name(), totalHealth_ + 1, planeHealth,
                        healthPos ? healthPos->position() : transform().position(), &transform());
    planeHealth -= 1;
    return;
  }
  if (phShow) phShow->Reset();
  isDead_ = true;
  Dead();
  if (planeIndicator) planeIndicator->SetEnabled(false);
  gameObject().SetTag("Untagged");
}

void AIPlane::Kill() {
  if (sC) sC->Hurt(damage);
  Dead();
}

void AIPlane::Dead() {
  sg::Vector3 at = transform().position();
  if (AIManager* manager = Manager()) manager->CheckWave(at);
  if (planeObj) planeObj->SetActive(false);
  Blast();
  if (AIManager* manager = Manager()) manager->PlayBlast(at);
  SetEnabled(false);
}

void AIPlane::Blast() {
  sg::Vector3 at = transform().position();
  // A working list of the pieces that still exist. Each effect takes a random piece out of it, so
  // no two effects ride on the same piece; with five effects and three pieces, two effects stay
  // unused.
  std::vector<sg::Rigidbody*> free;
  for (auto& piece : planePieces) {
    if (!piece) continue;
    piece->gameObject().SetActive(true);
    // A kinematic body does not respond to forces, so this has to come before the explosion.
    piece->isKinematic = false;
    piece->AddExplosionForce(kBlastForce, at, kBlastRadius);
    free.push_back(piece.get());
  }
  for (auto& fx : particleseffects) {
    if (!fx || free.empty()) continue;
    int i = world().random().Range(0, static_cast<int>(free.size()));
    fx->SetParent(&free[i]->transform(), false);
    fx->SetLocalPosition(sg::Vector3::zero());
    fx->SetLocalRotation(sg::Quaternion::identity());
    fx->gameObject().SetActive(true);
    free.erase(free.begin() + i);
  }
  if (gamemanager* gm = Session()) gm->Shake(at);
  world().Destroy(&gameObject(), kDebrisSeconds);
}

// A hit that leaves the rocket alive only plays a hit effect. A final hit plays the rocket effect
// in both cases but is passed to the wave check only if the rocket was moving.
void AIPlane::RocetHit(sg::Vector3 pos, bool isDead, bool isMoving) {
  AIManager* manager = Manager();
  if (!manager) return;
  if (!isDead) {
    manager->PlayHit(pos, 1);
    return;
  }
  if (isMoving) manager->CheckRocketWave(pos);
  manager->PlayRocketHit(pos);
}

SG_REGISTER_COMPONENT(AIPlane)

}  // namespace game
