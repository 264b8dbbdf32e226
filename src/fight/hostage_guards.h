// Stages the guards of a hostage scene: each guard turns to face its given point.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/object.h"

namespace game {

class GroundPerson;

class HostageGuards : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<HostageGuards>& r);

  std::vector<sg::Ref<sg::Transform>> facePoints;
  std::vector<sg::Ref<GroundPerson>> guards;

  void Start() override;
  void FaceGuards();

 private:
  int guardCount_ = 0;
};

}  // namespace game
