// One hostage of a hostage scene: dressed as one of the troop variants, with the emoji that
// floats over its head.
#pragma once

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace game {

class hostageTroops : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<hostageTroops>& r);

  sg::Ref<sg::Animator> anim;
  sg::Ref<sg::Transform> varParent;                // one child look per variant
  std::vector<sg::Ref<sg::Transform>> headPos;    // by variant: where an emoji sits
  std::vector<std::string> cntrlr;                 // avatars by variant
  sg::Ref<sg::GameObject> EmojieParticle;

  void SetHostage(int varNo);
  // Shows p over the head instead of the emoji shown so far; returns where it goes.
  sg::Transform* SetEmojies(sg::GameObject* p);

  int variant() const { return CurrvarNo; }
  sg::Transform* head() const { return CurrenTHead.get(); }

 private:
  sg::Ref<sg::Transform> CurrenTHead;
  int CurrvarNo = 0;
};

}  // namespace game
