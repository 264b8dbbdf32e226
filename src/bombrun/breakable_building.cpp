/*
 * Swaps an intact building for its pieces, with the outcome set by the star value read at the
 * moment of the break. Break compares that value with the building's bar and goes through
 * ShowPieces, which ShowBroken also uses to show the ruin without any fall. The broken_ flag lets
 * Break do this once; a refused or repeated call only makes the people smile.
 */
#include "bombrun/breakable_building.h"

#include "defend/ground_person.h"
#include "finale/end_sequence.h"
#include "platform/field_traits.h"
#include "platform/rigidbody.h"
#include "platform/world.h"
#include "session/level_session.h"
#include "session/level_interface.h"

namespace game {

void BreakableBuilding::Reflect(sg::TypeBuilder<BreakableBuilding>& r) {
  r.Field("intact", &BreakableBuilding::intact);
  r.Field("pieces", &BreakableBuilding::pieces);
  r.Field("enemy", &BreakableBuilding::enemy);
  r.Field("starsToBreak", &BreakableBuilding::starsToBreak).Range(0, 3);
  r.Field("endSequence", &BreakableBuilding::endSequence);
  r.Method("Break", &BreakableBuilding::Break);
  r.Method("ShowBroken", &BreakableBuilding::ShowBroken);
}

void BreakableBuilding::Start() {
  session_ = LevelSession::Instance;
  // One star is no bar: such buildings break even in a run without stars.
  if (starsToBreak == 1) starsToBreak = 0;
}

int BreakableBuilding::Stars() const {
  // The session's own interface comes before the global one; with neither, the building sees 0
  // stars.
  LevelInterface* ui = session_ && session_->interface ? session_->interface.get() : LevelInterface::Instance.get();
  return ui ? ui->stars : 0;
}

void BreakableBuilding::ShowPieces(bool collapse) {
  if (intact) intact->SetActive(false);
  if (!pieces) return;
  for (int g = 0; g < pieces->childCount(); ++g) {
    sg::Transform* group = pieces->GetChild(g);
    for (int i = 0; i < group->childCount(); ++i) {
      sg::GameObject& piece = group->GetChild(i)->gameObject();
      piece.SetActive(true);
      if (!collapse) continue;
      if (auto* body = piece.GetComponent<sg::Rigidbody>()) body->isKinematic = false;
    }
  }
}

void BreakableBuilding::ShowBroken() { ShowPieces(false); }

void BreakableBuilding::Break() {
  const int s = Stars();
  // A bar of 2 with 1 star leaves the building whole and broken_ false, so a later call with 2
  // stars can still break it.
  if (broken_ || s < starsToBreak) {
    for (auto& e : enemy)
      if (e) e->Smile();
    return;
  }
  broken_ = true;
  ShowPieces(s > 0);
  const sg::Vector3 here = transform().position();
  for (auto& e : enemy) {
    if (!e) continue;
    e->endSequence = endSequence;
    if (s == 0) {
      e->Smile();
      continue;
    }
    e->SetKinematic(false, here);
    // Each person gets a separate draw of 4, 5 or 6 seconds.
    world().Destroy(&e->gameObject(), static_cast<float>(world().random().Range(kRemoveMin, kRemoveMax)));
  }
}

SG_REGISTER_COMPONENT(BreakableBuilding)

}  // namespace game
