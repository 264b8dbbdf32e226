/*
 * Turns a house into its pieces on the first blast that reaches Break, which ExplosiveBarrel calls
 * with its own position, and answers bullets with a hit effect only until then.
 */
#include "bombrun/breakable_house.h"

#include "defend/ground_person.h"
#include "plane/air_wave_manager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game {

void BreakableHouse::Reflect(sg::TypeBuilder<BreakableHouse>& r) {
  r.Field("pieces", &BreakableHouse::pieces);
  r.Field("intact", &BreakableHouse::intact);
  r.Field("people", &BreakableHouse::people);
  r.Field("broken", &BreakableHouse::broken);
  r.Field("airWaves", &BreakableHouse::airWaves);
  r.Field("session", &BreakableHouse::session);
}

void BreakableHouse::Start() {
  if (!airWaves) airWaves = AirWaveManager::Instance;
  if (!session) session = LevelSession::Instance;
}

void BreakableHouse::OnTriggerEnter(sg::Collider& other) {
  if (broken || !other.gameObject().CompareTag("bullet")) return;
  if (airWaves) airWaves->PlayHit(other.transform().position(), kConcreteSound);
}

void BreakableHouse::Break(sg::Vector3 blastAt) {
  // A second blast finds the house already down; its people are not killed twice.
  if (broken) return;
  if (pieces)
    for (int i = 0; i < pieces->childCount(); ++i) {
      sg::GameObject& piece = pieces->GetChild(i)->gameObject();
      piece.SetActive(true);
      // Without their tag the pieces no longer match the "pieces" searches of later barrels and
      // bombs, so those blasts do not push them.
      piece.SetTag("Untagged");
    }
  if (intact) intact->SetActive(false);
  broken = true;
  for (auto& e : people)
    if (e && !e->isDead) e->KillByBlast(blastAt);
  // The removal is delayed, so the object lives on for 4 s and can be reached again; broken has to
  // be set by then.
  world().Destroy(&gameObject(), kDestroyDelay);
}

SG_REGISTER_COMPONENT(BreakableHouse)

}  // namespace game
