// Places ground people and explosive barrels at points of a scene (the spawner markers ask it
// when the level begins): copies of its templates under one parent.
#pragma once

#include <memory>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/vecmath.h"

namespace game {

class enemyManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<enemyManager>& r);

  sg::Ref<sg::GameObject> barrels;  // the barrel template
  sg::Ref<sg::GameObject> enemies;  // the ground-person template
  sg::Ref<sg::Transform> enemiesParent;
  std::vector<std::shared_ptr<sg::Material>> enemyMat;

  // Returns the created object (null when the template is missing).
  sg::GameObject* SpawnEnemies(sg::Vector3 Pos, bool isRoaming, const std::vector<sg::Ref<sg::Transform>>& mPos,
                               int matNo);
  sg::GameObject* SpawnBarrel(sg::Vector3 Pos);
};

}  // namespace game
