// An explosive barrel of the shooting levels: a bullet blows it up, and its blast takes nearby
// breakable houses, people and loose pieces with it. Deactivated, it resets, so a reused barrel
// can blow up again with its pieces back in place.
#pragma once

#include <vector>

#include "plane/fwd.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/rigidbody.h"

namespace game {

class LevelSession;

class ExplosiveBarrel : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<ExplosiveBarrel>& r);

  static constexpr float kBlastRange = 8;
  static constexpr float kPieceForce = 500, kPieceRadius = 200;

  sg::Ref<sg::GameObject> intact;  // the intact barrel
  std::vector<sg::Ref<sg::Rigidbody>> pieceBodies;  // its own pieces
  bool blownBefore = false;
  sg::Ref<AirWaveManager> airWaves;
  sg::Ref<LevelSession> session;

  void Start() override;
  void OnDisable() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void Explode();
  void Vanish();

  bool Exploded() const { return exploded_; }

 private:
  bool exploded_ = false;
};

}  // namespace game
