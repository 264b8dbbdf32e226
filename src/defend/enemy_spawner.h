// A marker in a scene that asks the enemy manager, when the level begins, for a ground person
// (roaming between its points or standing) or an explosive barrel at its own position.
#pragma once

#include <vector>

#include "defend/fwd.h"
#include "platform/component.h"
#include "platform/object.h"

namespace game {

class enemySpawner : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<enemySpawner>& r);

  int spawn = 0;  // non-zero: a barrel
  bool isRaoming = false;
  std::vector<sg::Ref<sg::Transform>> movePos;
  int matno = 0;
  sg::Ref<enemyManager> eM;

  void Start() override;
};

}  // namespace game
