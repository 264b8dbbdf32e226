// One enemy plane of a plane level. The air-wave manager sends it from a spawn point to a hold
// position, rolling and facing the player, where it waits until it is released; then a chaser
// (types 0 and 1) flies at the player's camera and hurts the player on contact, and a missile
// carrier (types 2 and 3) stays and launches homing rockets. Bullets wear it down; at zero it
// blows apart into debris and the manager counts the kill.
#pragma once

#include <memory>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/offscreen_indicator.h"
#include "platform/render_data.h"
#include "platform/rigidbody.h"
#include "platform/vecmath.h"
#include "plane/fwd.h"
#include "rocketrun/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class LevelSession;

class EnemyPlane : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<EnemyPlane>& r);

  // The approach: roll for 1.35 s there and back, fly to the hold position in 3 s.
  static constexpr float kRollSeconds = 1.35f, kApproachSeconds = 3;
  static constexpr int kRollMin = 40, kRollMax = 60;
  static constexpr float kBlastForce = 300, kBlastRadius = 100, kDebrisSeconds = 3;
  static constexpr float kLaterMissileMin = 1.5f, kLaterMissileMax = 4.1f;
  static constexpr int kTypes = 4;

  sg::Ref<sg::Transform> holdPoint;
  sg::Ref<sg::Transform> Cam;
  sg::Ref<sg::Transform> facingPivot;
  sg::Ref<sg::Transform> rollPivot;
  float spawnX = 0;
  float chaseSpeed = 3;
  float healthLeft = 3;
  sg::Ref<sg::GameObject> activeModel;
  std::vector<sg::Ref<sg::Rigidbody>> debrisPieces;
  std::vector<sg::Ref<sg::Transform>> debrisEffects;
  int damage = 1;
  sg::Ref<sg::Transform> typeModels;
  sg::Ref<sg::OffscreenIndicator> offscreenIndicator;
  std::vector<sg::Ref<sg::MeshRenderer>> bodyMeshes;
  std::vector<sg::Ref<sg::MeshRenderer>> propellerMeshes;
  std::vector<std::shared_ptr<sg::Material>> skins;
  std::vector<int> health;  // by type
  std::vector<int> speed;   // by type
  float missileDelay = 1;
  std::vector<sg::Ref<EnemyMissile>> missiles;
  std::vector<sg::Ref<EnemyMissile>> bigMissiles;
  sg::Ref<sg::Transform> healthBarPoint;
  sg::Ref<EnemyHealthBar> healthBar;
  sg::Ref<AirWaveManager> airWaves;
  sg::Ref<GunTurret> turret;
  sg::Ref<LevelSession> session;
  bool isShowcase = false;
  sg::Ref<sg::Transform> showcaseHoldPoints;
  sg::Ref<sg::Transform> showcaseSpawnPoints;
  bool isReleased = false;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void MovePlane(sg::Vector3 startPos, sg::Transform* hold);
  void PickType(int no);
  void SetJetSkin(int no, const std::shared_ptr<sg::Material>& skinMaterial);
  void LaunchMissile(bool isBig);
  void Hurt();
  void Kill();
  void Dead();
  void Blast();
  void MissileHit(sg::Vector3 pos, bool isDead, bool isMoving);

  int PlaneType() const { return planeType_; }
  float totalHealth() const { return totalHealth_; }
  bool isDead() const { return isDead_; }
  bool isMoving() const { return isMoving_; }
  bool AtHold() const { return atHold_; }
  int MissilesLaunched() const { return missilesLaunched_; }

 private:
  AirWaveManager* Manager() const;
  LevelSession* Session() const;

  bool isMoving_ = false;
  bool atHold_ = false;
  float totalHealth_ = 0;
  int planeType_ = 0;
  float missileTimer_ = 0;
  bool firstMissileSent_ = false;
  int missilesLaunched_ = 0;
  bool isDead_ = false;
};

}  // namespace game
