// The "Modes" panel of a level's start menu: opens and closes itself and loads a named scene
// of another level kind, so every kind can be played from the game itself.
#pragma once

#include <string>

#include "platform/component.h"

namespace game {

class ModesPanel : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ModesPanel>& r);

  void Open();
  void Close();
  // Loads the scene of that name from the build list (unknown names stop with a message).
  void LoadMode(const std::string& scene);
};

}  // namespace game
