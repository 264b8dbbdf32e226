// The menu scene's loader: picks the level scene of the saved cycle position and loads it a
// moment after the menu begins.
#pragma once

#include "platform/component.h"

namespace game {

class MenuLevelLoader : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<MenuLevelLoader>& r);
  static constexpr float kDelay = 0.3f;

  void Start() override;
  void LoadLevelScene();

  int buildIndex() const { return sceneIndex_; }

 private:
  int sceneIndex_ = 1;
};

}  // namespace game
