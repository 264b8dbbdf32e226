// One gate of a course row: it adds, subtracts, multiplies or divides the swarm's rocket
// count or level when the swarm flies through it. Only one gate of a row can be taken.
#pragma once

#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"
#include "rocketrun/fwd.h"
#include "rocketrun/slot_design.h"

namespace sg {
class Collider;
}

namespace game {

class RingGate : public sg::Component {
 public:
  using Operation = SlotDesign::Operation;

  static void Reflect(sg::TypeBuilder<RingGate>& r);

  // Looks: 0 level gate, 1 subtract or divide gate, 2 rocket-count gate.
  static constexpr int kLevelLook = 0, kLossLook = 1, kCountLook = 2;

  sg::Ref<sg::TextMesh> valueText;
  sg::Ref<sg::TextMesh> kindText;
  sg::Ref<sg::Animator> animator;
  std::vector<sg::Ref<sg::GameObject>> looks;
  // What the gate changes, told by shape before the caption can be read: 0 the level icon,
  // 1 the rocket-count icon. A loss gate looks the same for both kinds otherwise.
  std::vector<sg::Ref<sg::GameObject>> kindIcons;
  sg::Ref<CourseRow> row;

  int operation = 0;
  int target = 0;
  sg::Ref<SwarmController> swarm;

  void OnTriggerEnter(sg::Collider& other) override;

  void Configure(int gateOperation, int value, int gateTarget, SwarmController* swarmController);
  void ResetGate();
  void StopAnimator();

  // The change a gate makes to base b (the swarm's count or level when taken) with operand v,
  // on 32-bit integers: add v, sub v, multiply b×v−b, divide b−b/v (a 0 divisor gives 0).
  // Saturates instead of overflowing.
  static int Change(Operation a, int b, int v);
  // What a taken gate leaves: the base after the gate (count floors at one rocket).
  static int Result(Operation a, SlotDesign::Target f, int b, int v);

  int value() const { return value_; }
  sg::Vector3 takenAt() const { return takenAt_; }

 private:
  void ShowLook(int look);
  void Apply();

  int value_ = 0;
  sg::Vector3 takenAt_;
};

}  // namespace game
