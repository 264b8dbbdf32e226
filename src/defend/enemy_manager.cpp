/*
 * Clones a barrel or person template under enemiesParent, fills in the copy and switches it on
 * last. A person's route and roaming flag go in before activation because enemyscript's Start
 * reads the flag; the revival and the material follow. A missing template gives null, and a person
 * template without an enemyscript is still placed and returned.
 */
#include "defend/enemy_manager.h"

#include "defend/enemyscript.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/world.h"

namespace game {

void enemyManager::Reflect(sg::TypeBuilder<enemyManager>& r) {
  r.Field("barrels", &enemyManager::barrels);
  r.Field("enemies", &enemyManager::enemies);
  r.Field("enemiesParent", &enemyManager::enemiesParent);
  r.Field("enemyMat", &enemyManager::enemyMat);
}

sg::GameObject* enemyManager::SpawnBarrel(sg::Vector3 Pos) {
  if (!barrels) return nullptr;
  sg::GameObject* b = world().Instantiate(*barrels, enemiesParent.get());
  // Off while it is moved, so the barrel is switched on at Pos.
  b->SetActive(false);
  b->transform().SetPosition(Pos);
  b->SetActive(true);
  return b;
}

sg::GameObject* enemyManager::SpawnEnemies(sg::Vector3 Pos, bool isRoaming,
                                           const std::vector<sg::Ref<sg::Transform>>& mPos, int matNo) {
  if (!enemies) return nullptr;
  sg::GameObject* go = world().Instantiate(*enemies, enemiesParent.get());
  go->transform().SetPosition(Pos);
  enemyscript* e = go->GetComponent<enemyscript>();
  if (e) {
    if (isRoaming) e->movePos = mPos;
    e->isRoaming = isRoaming;
  }
  go->SetActive(true);
  if (!e) return go;
  if (e->isDead) {
    e->isDead = false;
    e->Revive();
  }
  if (e->mesh) {
    // An index outside enemyMat keeps the template's material.
    if (matNo >= 0 && matNo < static_cast<int>(enemyMat.size())) e->mesh->SetMaterial(enemyMat[static_cast<std::size_t>(matNo)]);
    else if (!enemyMat.empty()) sg::log::Warn("{}: enemyManager has no material {}", gameObject().path(), matNo);
  }
  return go;
}

SG_REGISTER_COMPONENT(enemyManager)

}  // namespace game
