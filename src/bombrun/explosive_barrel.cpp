/*
 * Sets off a barrel at the first bullet and carries its blast to houses, people and loose pieces
 * in range. Explode pushes loose pieces while it searches, handles the houses and people it
 * collected afterwards, and last swaps the intact barrel for its own pieces. OnDisable undoes the
 * swap and clears exploded_, so deactivating the object, as Vanish does, readies it for the next
 * use.
 */
#include "bombrun/explosive_barrel.h"

#include <unordered_set>

#include "bombrun/breakable_house.h"
#include "defend/ground_person.h"
#include "plane/air_wave_manager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/physics.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game {

void ExplosiveBarrel::Reflect(sg::TypeBuilder<ExplosiveBarrel>& r) {
  r.Field("intact", &ExplosiveBarrel::intact);
  r.Field("pieceBodies", &ExplosiveBarrel::pieceBodies);
  r.Field("blownBefore", &ExplosiveBarrel::blownBefore);
  r.Field("airWaves", &ExplosiveBarrel::airWaves);
  r.Field("session", &ExplosiveBarrel::session);
  r.Method("Explode", &ExplosiveBarrel::Explode);
  r.Method("Vanish", &ExplosiveBarrel::Vanish);
}

void ExplosiveBarrel::Start() {
  if (!airWaves) airWaves = AirWaveManager::Instance;
  if (!session) session = LevelSession::Instance;
}

void ExplosiveBarrel::OnTriggerEnter(sg::Collider& other) {
  if (exploded_ || !other.gameObject().CompareTag("bullet")) return;
  exploded_ = true;
  Explode();
}

void ExplosiveBarrel::Explode() {
  sg::Vector3 pos = transform().position();
  sg::Physics& physics = sg::Physics::Of(world());
  // Objects moved since the last physics step must be where the overlap query looks for them.
  physics.SyncTransforms();
  // A house or person with several colliders in range turns up several times; this set lets each
  // in once.
  std::unordered_set<const sg::Component*> seen;
  std::vector<sg::Ref<BreakableHouse>> houses;
  std::vector<sg::Ref<GroundPerson>> people;
  for (sg::Collider* c : physics.OverlapSphere(pos, kBlastRange)) {
    sg::GameObject& go = c->gameObject();
    if (go.CompareTag("Buildings")) {
      if (BreakableHouse* h = c->GetComponentInParent<BreakableHouse>(); h && seen.insert(h).second) houses.emplace_back(h);
    } else if (go.CompareTag("zoom")) {
      // A person already down is not killed (nor counted) again.
      if (GroundPerson* e = c->GetComponentInParent<GroundPerson>(); e && !e->isDead && seen.insert(e).second)
        people.emplace_back(e);
    } else if (go.CompareTag("pieces")) {
      if (sg::Rigidbody* body = c->attachedRigidbody()) {
        body->isKinematic = false;
        body->AddExplosionForce(kPieceForce, pos, kPieceRadius);
      }
    }
  }
  // Breaking and killing wait until the search is over, so their changes cannot disturb the
  // results being walked.
  for (auto& h : houses)
    if (h) h->Break(pos);
  for (auto& e : people)
    if (e) e->KillByBlast(pos);
  if (airWaves) airWaves->PlayRocketHit(pos);
  if (session) session->Shake(pos);
  if (intact) intact->SetActive(false);
  for (auto& body : pieceBodies) {
    if (!body) continue;
    // From the second blast on, the pieces lie where the last one threw them, so they go back to
    // their parent's origin first; the first blast leaves them where the scene put them.
    if (blownBefore) body->transform().SetLocalPosition(sg::Vector3::zero());
    body->gameObject().SetActive(true);
    body->isKinematic = false;
    body->AddExplosionForce(kPieceForce, pos, kPieceRadius);
  }
  blownBefore = true;
}

void ExplosiveBarrel::Vanish() { gameObject().SetActive(false); }

void ExplosiveBarrel::OnDisable() {
  for (auto& body : pieceBodies) {
    if (!body) continue;
    body->gameObject().SetActive(false);
    body->isKinematic = true;
  }
  if (intact) intact->SetActive(true);
  exploded_ = false;
}

SG_REGISTER_COMPONENT(ExplosiveBarrel)

}  // namespace game
