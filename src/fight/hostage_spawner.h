// Stages the guards of a hostage scene: each guard turns to face its given point.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/object.h"

namespace game {

class enemyscript;

class HostageSpawner : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<HostageSpawner>& r);

  std::vector<sg::Ref<sg::Transform>> pos;
  std::vector<sg::Ref<enemyscript>> eS;

  void Start() override;
  void Spawn();

 private:
  int length = 0;
};

}  // namespace game
