/*
 * Moves scenery that enters the trigger to the world position of a slot. Start copies the level's
 * boat flag once, so a later change of that flag does not switch the slot set.
 */
#include "bonus/scenery_recycler.h"

#include "bonus/bonus_level_manager.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/transform.h"

namespace game {

void SceneryRecycler::Reflect(sg::TypeBuilder<SceneryRecycler>& r) {
  r.Field("waterSlots", &SceneryRecycler::waterSlots).Required();
  r.Field("roadSlots", &SceneryRecycler::roadSlots).Required();
  r.Field("bonusLevel", &SceneryRecycler::bonusLevel).Required();
}

void SceneryRecycler::Start() {
  if (bonusLevel) isBoat_ = bonusLevel->isBoat;
}

void SceneryRecycler::OnTriggerEnter(sg::Collider& other) {
  if (!other.gameObject().CompareTag("part")) return;
  const sg::Ref<sg::Transform>& places = isBoat_ ? waterSlots : roadSlots;
  if (!places) return;
  // The pairing is by order alone: the object at sibling index 2 goes to child 2 of the slots, so
  // reordering either side changes where scenery lands.
  sg::Transform& t = other.transform();
  // An object with no place of its own stays where it is.
  if (sg::Transform* place = places->GetChild(t.GetSiblingIndex())) t.SetPosition(place->position());
}

SG_REGISTER_COMPONENT(SceneryRecycler)

}  // namespace game
