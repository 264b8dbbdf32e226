// The boot scene's one component: hands over to the menu scene as soon as it is created.
#pragma once

#include "platform/component.h"

namespace game {

class BootLoader : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BootLoader>& r);
  static constexpr const char* kMenuScene = "MainMenu";

  void Awake() override;
};

}  // namespace game
