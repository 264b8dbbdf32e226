// An object the boss grabs and throws at the player. Once thrown it flies at 15 units a second
// for a second, then at its reduced speed (2 on the first base level, where it does no harm),
// spinning, or facing the player when it is rocket-shaped. Five bullets only chip it; the sixth
// shoots it down, which costs the boss 20 health. Reaching the player costs 35 of the player's
// boss-fight health, and the throw that empties it fails the level.
#pragma once

#include "boss/fwd.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/transform.h"
#include "plane/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class Throwable : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<Throwable>& r);

  static constexpr float kFirstSpeed = 15, kSlowDelay = 1;
  static constexpr float kHealth = 5;
  // The first base level (level index 4): slow and harmless throws.
  static constexpr int kGentleLevel = 4;
  static constexpr float kGentleSpeed = 2;
  static constexpr int kBlastSound = 0;  // "bullethit"

  sg::Ref<sg::Transform> player;
  float reducedSpeed = 7;
  float spinSpeed = 30;
  bool isRocket = false;
  sg::Ref<Boss> boss;
  sg::Ref<AirWaveManager> airWaves;
  sg::Ref<GunTurret> turret;
  bool canHit = false;

  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void SlowDown();

  float speed() const { return speed_; }
  float health() const { return health_; }
  bool HasReached() const { return hasReached_; }

 private:
  void ShotDown(sg::Vector3 at);
  void ReachPlayer();
  static int LevelIndex();

  float speed_ = kFirstSpeed;
  float health_ = kHealth;
  bool hasReached_ = false;
};

}  // namespace game
