/*
 * On Start, makes a single request to its manager at the marker's own position; a barrel request
 * ignores the roaming fields and matno, and without a manager nothing is placed.
 */
#include "defend/enemy_spawner.h"

#include "defend/enemy_manager.h"
#include "platform/field_traits.h"

namespace game {

void enemySpawner::Reflect(sg::TypeBuilder<enemySpawner>& r) {
  r.Field("spawn", &enemySpawner::spawn);
  r.Field("isRaoming", &enemySpawner::isRaoming);
  r.Field("movePos", &enemySpawner::movePos);
  r.Field("matno", &enemySpawner::matno).Min(0);
  r.Field("eM", &enemySpawner::eM).Required();
}

void enemySpawner::Start() {
  if (!eM) return;
  if (spawn != 0) eM->SpawnBarrel(transform().position());
  else eM->SpawnEnemies(transform().position(), isRaoming, movePos, matno);
}

SG_REGISTER_COMPONENT(enemySpawner)

}  // namespace game
