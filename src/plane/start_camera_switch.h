// Switches on the start camera of a level when the level begins.
#pragma once

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace game {

class StartCameraSwitch : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<StartCameraSwitch>& r);

  sg::Ref<sg::GameObject> startCamera;

  void Start() override;
};

}  // namespace game
