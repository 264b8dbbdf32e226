// Switches an object on 0.3 s after the level begins, and itself off.
#pragma once

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace game {

class enmeyspawngate : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<enmeyspawngate>& r);
  static constexpr float kDelay = 0.3f;

  sg::Ref<sg::GameObject> activeObject;

  void Start() override;
  void Action();
};

}  // namespace game
