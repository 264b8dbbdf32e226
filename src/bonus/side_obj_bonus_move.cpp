/*
 * Reuses scenery by moving it forward again instead of creating more. Start copies the manager's
 * isBoat once, and the trigger picks its set of places from that copy; without a manager the copy
 * stays true and boatPos is used.
 */
#include "bonus/side_obj_bonus_move.h"

#include "bonus/bonusmanager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/transform.h"

namespace game {

void SideObjBonusMove::Reflect(sg::TypeBuilder<SideObjBonusMove>& r) {
  r.Field("boatPos", &SideObjBonusMove::boatPos).Required();
  r.Field("truckPos", &SideObjBonusMove::truckPos).Required();
  r.Field("bM", &SideObjBonusMove::bM).Required();
}

void SideObjBonusMove::Start() {
  if (bM) isBoat_ = bM->isBoat;
}

void SideObjBonusMove::OnTriggerEnter(sg::Collider& other) {
  if (!other.gameObject().CompareTag("part")) return;
  const sg::Ref<sg::Transform>& places = isBoat_ ? boatPos : truckPos;
  if (!places) return;
  // Sibling index 2 goes to child 2 of the chosen set, so the order of both child lists matters.
  sg::Transform& t = other.transform();
  // An object with no place of its own stays where it is.
  if (sg::Transform* place = places->GetChild(t.GetSiblingIndex())) t.SetPosition(place->position());
}

SG_REGISTER_COMPONENT(SideObjBonusMove)

}  // namespace game
