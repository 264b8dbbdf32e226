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

class BonusEnemytrigger : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<BonusEnemytrigger>& r);

  // The aim trigger, the rockets and the plane's volume sit on this layer, which the
  // cross-hair's ray leaves out.
  static constexpr int kAimLayer = 2;

  std::vector<sg::Ref<bomb>> rocketParent;  // the pool, used in turn
  float rateOFFire = 0.5f;
  sg::Ref<sg::Image> cursorImg;
  sg::Ref<sg::Camera> mainCam;
  sg::Ref<bonusmanager> bsM;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;
  void OnTriggerStay(sg::Collider& other) override;

  int rocketNo() const { return rocketNo_; }
  float timer() const { return timer_; }

 private:
  void Fire(sg::Vector3 pos);

  int rocketNo_ = 0;
  float timer_ = 0;
};

}  // namespace game
