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

class Hostage : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<Hostage>& r);

  sg::Ref<sg::Animator> animator;
  sg::Ref<sg::Transform> variantLooks;                // one child look per variant
  std::vector<sg::Ref<sg::Transform>> headPoints;    // by variant: where an emoji sits
  std::vector<std::string> avatars;                 // avatars by variant
  sg::Ref<sg::GameObject> emojiEffect;

  void Dress(int variant);
  // Shows p over the head instead of the emoji shown so far; returns where it goes.
  sg::Transform* ShowOverHead(sg::GameObject* p);

  int Variant() const { return variant_; }
  sg::Transform* Head() const { return head_.get(); }

 private:
  sg::Ref<sg::Transform> head_;
  int variant_ = 0;
};

}  // namespace game
