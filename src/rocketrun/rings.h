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
#include "rocketrun/ringvalues.h"

namespace sg {
class Collider;
}

namespace game {

class rings : public sg::Component {
 public:
  using action = ringvalues::action;

  static void Reflect(sg::TypeBuilder<rings>& r);

  // Looks: 0 level gate, 1 subtract or divide gate, 2 rocket-count gate.
  static constexpr int kLevelLook = 0, kLossLook = 1, kCountLook = 2;

  sg::Ref<sg::TextMesh> valueText;
  sg::Ref<sg::TextMesh> VarText;
  sg::Ref<sg::Animator> anim;
  std::vector<sg::Ref<sg::GameObject>> Objs;
  // What the gate changes, told by shape before the caption can be read: 0 the level icon,
  // 1 the rocket-count icon. A loss gate looks the same for both kinds otherwise.
  std::vector<sg::Ref<sg::GameObject>> kindIcons;
  sg::Ref<ringsParent> rP;

  int mathAction = 0;
  int varVal = 0;
  sg::Ref<newrocketContrlr> rocketC;

  void OnTriggerEnter(sg::Collider& other) override;

  void SetMethod(int no, int value, int varValue, newrocketContrlr* rC);
  void ResetRing();
  void DeactiveObj();

  // The change a gate makes to base b (the swarm's count or level when taken) with operand v,
  // on 32-bit integers: add v, sub v, multiply b×v−b, divide b−b/v (a 0 divisor gives 0).
  // Saturates instead of overflowing.
  static int Change(action a, int b, int v);
  // What a taken gate leaves: the base after the gate (count floors at one rocket).
  static int Result(action a, ringvalues::Func f, int b, int v);

  int value() const { return rockVal; }
  sg::Vector3 takenAt() const { return P; }

 private:
  void ShowLook(int look);
  void Apply();

  int rockVal = 0;
  sg::Vector3 P;
};

}  // namespace game
