// Moves a background (or, in its camera mode, any object along a world direction) at a
// constant speed. The base level manager starts and stops the scrolling of a base level.
#pragma once

#include "platform/component.h"
#include "platform/vecmath.h"

namespace game {

class Scroller : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<Scroller>& r);

  float speed = 10;
  bool alongWorldDirection = false;
  sg::Vector3 direction;

  void Update() override;
};

}  // namespace game
