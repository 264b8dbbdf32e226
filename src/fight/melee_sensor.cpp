/*
 * Turns trigger contacts into a foe for the owning troop, then hands the contact to its HitBase.
 * Start copies the foe tag from the troop, and Troop::TakeSide overwrites that copy when the troop
 * is given a side.
 */
#include "fight/melee_sensor.h"

#include "fight/troop.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"

namespace game {

void MeleeSensor::Reflect(sg::TypeBuilder<MeleeSensor>& r) {
  r.Field("troop", &MeleeSensor::troop).Required();
  r.Field("foeTag", &MeleeSensor::foeTag);
}

void MeleeSensor::Start() {
  if (troop) foeTag = troop->foeTag;
}

void MeleeSensor::OnTriggerEnter(sg::Collider& other) {
  Troop* self = troop.get();
  if (!self || self->isKilled) return;
  if (other.CompareTag("troopColls") && !foeTag.empty()) {
    Troop* foe = other.GetComponentInParent<Troop>();
    if (foe && foe != self && !foe->isDead && foe->gameObject().tag().find(foeTag) != std::string::npos) {
      self->foe = foe;
      // A swing already under way is not restarted; variant 2 throws on its own clock instead.
      if (!self->stopPunch && self->variant < 2) self->Trigger("punch");
      self->stopPunch = true;
    }
  }
  // Every contact may be the base a thrower marches on (the troop tests for it).
  self->HitBase(other);
}

SG_REGISTER_COMPONENT(MeleeSensor)

}  // namespace game
