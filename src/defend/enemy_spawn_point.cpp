/*
 * At Start, passes its own position and designer settings to the placer, and does nothing when no
 * placer is set.
 */
#include "defend/enemy_spawn_point.h"

#include "defend/enemy_placer.h"
#include "platform/field_traits.h"

namespace game {

void EnemySpawnPoint::Reflect(sg::TypeBuilder<EnemySpawnPoint>& r) {
  r.Field("isBarrel", &EnemySpawnPoint::isBarrel);
  r.Field("isRoaming", &EnemySpawnPoint::isRoaming);
  r.Field("roamPoints", &EnemySpawnPoint::roamPoints);
  r.Field("material", &EnemySpawnPoint::material).Min(0);
  r.Field("placer", &EnemySpawnPoint::placer).Required();
}

void EnemySpawnPoint::Start() {
  if (!placer) return;
  // The barrel choice wins: with isBarrel at 1 the roaming flag, points and material are ignored.
  if (isBarrel != 0) placer->PlaceBarrel(transform().position());
  else placer->PlacePerson(transform().position(), isRoaming, roamPoints, material);
}

SG_REGISTER_COMPONENT(EnemySpawnPoint)

}  // namespace game
