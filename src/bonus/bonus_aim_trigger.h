// The aim trigger of the bonus level: a volume that follows the cross-hair and fires the
// plane's bonus rockets at any vehicle inside it, one every half second while the clock runs.
#pragma once

#include <vector>

#include "bombrun/fwd.h"
#include "bonus/fwd.h"
#include "platform/camera.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"

namespace game {

class BonusAimTrigger : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BonusAimTrigger>& r);

  // The aim trigger, the rockets and the plane's volume sit on this layer, which the
  // cross-hair's ray leaves out.
  static constexpr int kAimLayer = 2;

  std::vector<sg::Ref<Projectile>> rockets;  // the pool, used in turn
  float fireInterval = 0.5f;
  sg::Ref<sg::Image> crosshair;
  sg::Ref<sg::Camera> mainCamera;
  sg::Ref<BonusLevelManager> bonusLevel;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;
  void OnTriggerStay(sg::Collider& other) override;

  int NextRocket() const { return nextRocket_; }
  float Timer() const { return timer_; }

 private:
  void Fire(sg::Vector3 pos);

  int nextRocket_ = 0;
  float timer_ = 0;
};

}  // namespace game
