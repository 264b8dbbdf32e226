/*
 * Turns the contacts of a troop's sensor into a choice of foe and the start of a punch. A killed
 * troop ignores contacts; otherwise each one also goes to BaseHit, whether or not it was a foe.
 */
#include "fight/fight_collider.h"

#include "fight/troops.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"

namespace game {

void FightCollider::Reflect(sg::TypeBuilder<FightCollider>& r) {
  r.Field("Ctroops", &FightCollider::Ctroops).Required();
  r.Field("enemyName", &FightCollider::enemyName);
}

void FightCollider::Start() {
  if (Ctroops) enemyName = Ctroops->enemyName;
}

void FightCollider::OnTriggerEnter(sg::Collider& other) {
  troops* self = Ctroops.get();
  if (!self || self->isKilled) return;
  if (other.CompareTag("troopColls") && !enemyName.empty()) {
    troops* foe = other.GetComponentInParent<troops>();
    // The tag only has to contain enemyName, so longer tags built around that name match too.
    if (foe && foe != self && !foe->isDead && foe->gameObject().tag().find(enemyName) != std::string::npos) {
      self->currentEnemy = foe;
      // stopPunch is tested before it is set, so further foes do not restart the swing while the
      // flag stays up.
      if (!self->stopPunch && self->variant < 2) self->Trigger("punch");
      self->stopPunch = true;
    }
  }
  // Every contact may be the base a thrower marches on (the troop tests for it).
  self->BaseHit(other);
}

SG_REGISTER_COMPONENT(FightCollider)

}  // namespace game
