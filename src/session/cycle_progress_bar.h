// The five-step progress bar of a level scene: steps already done, the current step with its
// animation running, and the steps to come as designed. Also advances the saved cycle when
// the player moves on.
#pragma once

#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/transform.h"

namespace game {

class CycleProgressBar : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<CycleProgressBar>& r);
  // Children of each step: 1 the "current" marker, 2 the "done" marker.
  static constexpr int kCurrentMarker = 1;
  static constexpr int kDoneMarker = 2;

  sg::Ref<sg::Transform> steps;  // one child per step
  std::vector<sg::Ref<sg::Animator>> stepAnimators;  // one per step
  int currentStep = 0;

  void Awake() override;
  void AdvanceCycle();
};

}  // namespace game
