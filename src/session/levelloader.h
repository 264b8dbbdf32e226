// The menu scene's loader: picks the level scene of the saved cycle position and loads it a
// moment after the menu begins.
#pragma once

#include "platform/component.h"

namespace game {

class levelloader : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<levelloader>& r);
  static constexpr float kDelay = 0.3f;

  void Start() override;
  void LoadScene();

  int buildIndex() const { return Currentlevel; }

 private:
  int Currentlevel = 1;
};

}  // namespace game
