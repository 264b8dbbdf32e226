// A marker in a scene that asks the enemy placer, when the level begins, for a ground person
// (roaming between its points or standing) or an explosive barrel at its own position.
#pragma once

#include <vector>

#include "defend/fwd.h"
#include "platform/component.h"
#include "platform/object.h"

namespace game {

class EnemySpawnPoint : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<EnemySpawnPoint>& r);

  int isBarrel = 0;  // non-zero: a barrel
  bool isRoaming = false;
  std::vector<sg::Ref<sg::Transform>> roamPoints;
  int material = 0;
  sg::Ref<EnemyPlacer> placer;

  void Start() override;
};

}  // namespace game
