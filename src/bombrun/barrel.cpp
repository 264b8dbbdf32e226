/*
 * Sets off a blast at the barrel's position and readies the barrel for reuse when it is
 * deactivated. Explode works in two passes: it sweeps the sphere for houses and people while
 * pushing loose pieces, then breaks, kills and throws the barrel's own pieces. OnDisable undoes
 * the visible result.
 */
#include "bombrun/barrel.h"

#include <unordered_set>

#include "bombrun/ai_building.h"
#include "defend/enemyscript.h"
#include "plane/ai_manager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/physics.h"
#include "platform/world.h"
#include "session/gamemanager.h"

namespace game {

void barrel::Reflect(sg::TypeBuilder<barrel>& r) {
  r.Field("DeactiveObj", &barrel::DeactiveObj);
  r.Field("rbs", &barrel::rbs);
  r.Field("isBroken", &barrel::isBroken);
  r.Field("aM", &barrel::aM);
  r.Field("gM", &barrel::gM);
  r.Method("Explode", &barrel::Explode);
  r.Method("RocketBreak", &barrel::RocketBreak);
}

void barrel::Start() {
  if (!aM) aM = AIManager::Instance;
  if (!gM) gM = gamemanager::Instance;
}

void barrel::OnTriggerEnter(sg::Collider& other) {
  if (isDone_ || !other.gameObject().CompareTag("bullet")) return;
  isDone_ = true;
  Explode();
}

void barrel::Explode() {
  sg::Vector3 pos = transform().position();
  sg::Physics& physics = sg::Physics::Of(world());
  // Brings the colliders up to this frame's positions before the sweep.
  physics.SyncTransforms();
  std::unordered_set<const sg::Component*> seen;
  std::vector<sg::Ref<AIBuilding>> houses;
  std::vector<sg::Ref<enemyscript>> people;
  for (sg::Collider* c : physics.OverlapSphere(pos, kBlastRange)) {
    sg::GameObject& go = c->gameObject();
    if (go.CompareTag("Buildings")) {
      // A house or person can have several colliders in the sphere; the set lets each into its
      // list once. Acting waits until the sweep is over, so the hits are judged by the tags they
      // had before the blast.
      if (AIBuilding* h = c->GetComponentInParent<AIBuilding>(); h && seen.insert(h).second) houses.emplace_back(h);
    } else if (go.CompareTag("zoom")) {
      // A person already down is not killed (nor counted) again.
      if (enemyscript* e = c->GetComponentInParent<enemyscript>(); e && !e->isDead && seen.insert(e).second)
        people.emplace_back(e);
    } else if (go.CompareTag("pieces")) {
      if (sg::Rigidbody* body = c->attachedRigidbody()) {
        // A kinematic body ignores forces, so this has to come before the push.
        body->isKinematic = false;
        body->AddExplosionForce(kPieceForce, pos, kPieceRadius);
      }
    }
  }
  // An earlier call can destroy a later entry, hence the references and the test on each.
  for (auto& h : houses)
    if (h) h->EnablePieces(pos);
  for (auto& e : people)
    if (e) e->BlastKill(pos);
  if (aM) aM->PlayRocketHit(pos);
  if (gM) gM->Shake(pos);
  if (DeactiveObj) DeactiveObj->SetActive(false);
  for (auto& body : rbs) {
    if (!body) continue;
    // From the second blast on, the pieces lie where the last one threw them and are brought back
    // to their parent's origin. On the first they start where the scene placed them.
    if (isBroken) body->transform().SetLocalPosition(sg::Vector3::zero());
    body->gameObject().SetActive(true);
    body->isKinematic = false;
    body->AddExplosionForce(kPieceForce, pos, kPieceRadius);
  }
  isBroken = true;
}

// Removes the barrel without a blast; deactivating it also runs the reset in OnDisable.
void barrel::RocketBreak() { gameObject().SetActive(false); }

void barrel::OnDisable() {
  for (auto& body : rbs) {
    if (!body) continue;
    body->gameObject().SetActive(false);
    body->isKinematic = true;
  }
  if (DeactiveObj) DeactiveObj->SetActive(true);
  // isBroken stays set, as it tells the next Explode to bring the pieces back.
  isDone_ = false;
}

SG_REGISTER_COMPONENT(barrel)

}  // namespace game
