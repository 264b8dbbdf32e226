// One pooled bullet of the gun turret: it flies straight ahead until it touches something.
// The things it hits react to it themselves (planes, rockets, bosses, buildings...); the bullet
// reacts to scenery pieces, the ground and air drops. It has no lifetime: it ends when it hits
// or when the gun recycles it.
#pragma once

#include "platform/component.h"
#include "platform/line_renderer.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "plane/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class GunBullet : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<GunBullet>& r);

  static constexpr float kTrailSeconds = 0.1f;
  static constexpr float kPushRadius = 0.5f, kPushForce = 70, kPushReach = 100;

  sg::Ref<sg::ParticleSystem> flightEffect;
  sg::Ref<sg::TrailRenderer> trail;
  sg::Ref<AirWaveManager> airWaves;
  float moveSpeed = 90;
  bool isEnemyRocket = false;
  int gunNumber = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void ShowLook();
  // Hides the visual of the gun number this bullet shows.
  void HideLook();
  void Explode();

  bool HasHit() const { return hasHit_; }

 private:
  AirWaveManager* Manager() const;
  bool hasHit_ = false;
};

}  // namespace game
