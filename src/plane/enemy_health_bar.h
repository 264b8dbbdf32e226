// The one floating health bar of a plane level. It moves to whichever enemy plane was hit
// last, pops in when it changes plane and only animates its fill on further hits of the same
// plane; planes are told apart by their object names.
#pragma once

#include <string>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"

namespace game {

class EnemyHealthBar : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<EnemyHealthBar>& r);

  static constexpr float kPopSeconds = 0.5f, kFillSeconds = 0.2f;

  bool isNewPlane = false;
  sg::Ref<sg::Image> fill;
  std::string planeName;
  sg::Ref<sg::Animator> animator;
  float startScale = 1;
  sg::Ref<sg::Transform> mainCamera;

  void Start() override;

  void ShowFor(const std::string& name, float total, float current, sg::Vector3 pos, sg::Transform* parent);
  void Reset();
};

}  // namespace game
