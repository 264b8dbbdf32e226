/*
 * Copies a barrel or person template under a shared parent, moves the copy to the requested point
 * and switches it on. A person is also given its roaming setup and, where the index allows, a
 * material before it goes back to the caller. A missing template yields null.
 */
#include "defend/enemy_placer.h"

#include "defend/ground_person.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/world.h"

namespace game {

void EnemyPlacer::Reflect(sg::TypeBuilder<EnemyPlacer>& r) {
  r.Field("barrelTemplate", &EnemyPlacer::barrelTemplate);
  r.Field("personTemplate", &EnemyPlacer::personTemplate);
  r.Field("peopleParent", &EnemyPlacer::peopleParent);
  r.Field("personMaterials", &EnemyPlacer::personMaterials);
}

sg::GameObject* EnemyPlacer::PlaceBarrel(sg::Vector3 position) {
  if (!barrelTemplate) return nullptr;
  sg::GameObject* b = world().Instantiate(*barrelTemplate, peopleParent.get());
  b->SetActive(false);
  b->transform().SetPosition(position);
  b->SetActive(true);
  return b;
}

sg::GameObject* EnemyPlacer::PlacePerson(sg::Vector3 position, bool isRoaming,
                                         const std::vector<sg::Ref<sg::Transform>>& roamPoints, int material) {
  if (!personTemplate) return nullptr;
  sg::GameObject* go = world().Instantiate(*personTemplate, peopleParent.get());
  go->transform().SetPosition(position);
  GroundPerson* e = go->GetComponent<GroundPerson>();
  if (e) {
    if (isRoaming) e->roamPoints = roamPoints;
    e->isRoaming = isRoaming;
  }
  go->SetActive(true);
  if (!e) return go;
  // A template may be saved as dead. Revive reads isRoaming, so it has to run after the roaming
  // flag is set above.
  if (e->isDead) {
    e->isDead = false;
    e->Revive();
  }
  if (e->mesh) {
    // An index outside the list keeps the template's own material, and the warning is skipped when
    // no materials are listed at all.
    if (material >= 0 && material < static_cast<int>(personMaterials.size()))
      e->mesh->SetMaterial(personMaterials[static_cast<std::size_t>(material)]);
    else if (!personMaterials.empty())
      sg::log::Warn("{}: EnemyPlacer has no material {}", gameObject().path(), material);
  }
  return go;
}

SG_REGISTER_COMPONENT(EnemyPlacer)

}  // namespace game
