// Switches an object on 0.3 s after the level begins, and itself off.
#pragma once

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace game {

class DelayedActivator : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<DelayedActivator>& r);
  static constexpr float kDelay = 0.3f;

  sg::Ref<sg::GameObject> target;

  void Start() override;
  void Activate();
};

}  // namespace game
