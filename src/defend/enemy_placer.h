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

class EnemyPlacer : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<EnemyPlacer>& r);

  sg::Ref<sg::GameObject> barrelTemplate;  // the barrel template
  sg::Ref<sg::GameObject> personTemplate;  // the ground-person template
  sg::Ref<sg::Transform> peopleParent;
  std::vector<std::shared_ptr<sg::Material>> personMaterials;

  // Returns the created object (null when the template is missing).
  sg::GameObject* PlacePerson(sg::Vector3 position, bool isRoaming,
                              const std::vector<sg::Ref<sg::Transform>>& roamPoints, int material);
  sg::GameObject* PlaceBarrel(sg::Vector3 position);
};

}  // namespace game
