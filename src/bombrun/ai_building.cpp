/*
 * Takes a house from standing to broken, once, with isDone as the record of it. Bullets that touch
 * it play a sound and change nothing; barrel::Explode calls EnablePieces with the centre of its
 * blast, which swaps the intact model for the pieces.
 */
#include "bombrun/ai_building.h"

#include "defend/enemyscript.h"
#include "plane/ai_manager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "session/gamemanager.h"

namespace game {

void AIBuilding::Reflect(sg::TypeBuilder<AIBuilding>& r) {
  r.Field("PiecesParent", &AIBuilding::PiecesParent);
  r.Field("DeactiveObjects", &AIBuilding::DeactiveObjects);
  r.Field("enemies", &AIBuilding::enemies);
  r.Field("isDone", &AIBuilding::isDone);
  r.Field("aM", &AIBuilding::aM);
  r.Field("gM", &AIBuilding::gM);
}

void AIBuilding::Start() {
  // A reference set in the scene is kept; the shared instance fills an empty one.
  if (!aM) aM = AIManager::Instance;
  if (!gM) gM = gamemanager::Instance;
}

void AIBuilding::OnTriggerEnter(sg::Collider& other) {
  if (isDone || !other.gameObject().CompareTag("bullet")) return;
  if (aM) aM->PlayHit(other.transform().position(), kConcreteSound);
}

void AIBuilding::EnablePieces(sg::Vector3 bPos) {
  // A second blast finds the house already down; its people are not killed twice.
  if (isDone) return;
  if (PiecesParent)
    for (int i = 0; i < PiecesParent->childCount(); ++i) {
      sg::GameObject& piece = PiecesParent->GetChild(i)->gameObject();
      piece.SetActive(true);
      // The blasts of barrel and bomb pick loose pieces by tag, so untagged ones are passed over.
      piece.SetTag("Untagged");
    }
  if (DeactiveObjects) DeactiveObjects->SetActive(false);
  isDone = true;
  for (auto& e : enemies)
    if (e && !e->isDead) e->BlastKill(bPos);
  world().Destroy(&gameObject(), kDestroyDelay);
}

SG_REGISTER_COMPONENT(AIBuilding)

}  // namespace game
