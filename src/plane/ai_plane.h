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

class gamemanager;

class AIPlane : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<AIPlane>& r);

  // The approach: roll for 1.35 s there and back, fly to the hold position in 3 s.
  static constexpr float kRollSeconds = 1.35f, kApproachSeconds = 3;
  static constexpr int kRollMin = 40, kRollMax = 60;
  static constexpr float kBlastForce = 300, kBlastRadius = 100, kDebrisSeconds = 3;
  static constexpr float kLaterMissileMin = 1.5f, kLaterMissileMax = 4.1f;
  static constexpr int kTypes = 4;

  sg::Ref<sg::Transform> movePos;
  sg::Ref<sg::Transform> Cam;
  sg::Ref<sg::Transform> rotObj;
  sg::Ref<sg::Transform> curveObj;
  float xPos = 0;
  float followSpeed = 3;
  float planeHealth = 3;
  sg::Ref<sg::GameObject> planeObj;
  std::vector<sg::Ref<sg::Rigidbody>> planePieces;
  std::vector<sg::Ref<sg::Transform>> particleseffects;
  int damage = 1;
  sg::Ref<sg::Transform> planeParent;
  sg::Ref<sg::OffscreenIndicator> planeIndicator;
  std::vector<sg::Ref<sg::MeshRenderer>> jetMeshes;
  std::vector<sg::Ref<sg::MeshRenderer>> propellerMeshes;
  std::vector<std::shared_ptr<sg::Material>> jetImgs;
  std::vector<int> health;  // by type
  std::vector<int> speed;   // by type
  float missileDelay = 1;
  std::vector<sg::Ref<rocketObs>> rockets;
  std::vector<sg::Ref<rocketObs>> Bigrockets;
  sg::Ref<sg::Transform> healthPos;
  sg::Ref<PlaneHealthShow> phShow;
  sg::Ref<AIManager> aM;
  sg::Ref<ShooterCntrl> sC;
  sg::Ref<gamemanager> gM;
  bool isShow = false;
  sg::Ref<sg::Transform> moveTrans;
  sg::Ref<sg::Transform> startPosTrans;
  bool movePlane = false;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void MovePlane(sg::Vector3 startPos, sg::Transform* movep);
  void ActivePlane(int no);
  void SetJetSkin(int no, const std::shared_ptr<sg::Material>& mj);
  void ShootMissile(bool isBig);
  void Hurt();
  void Kill();
  void Dead();
  void Blast();
  void RocetHit(sg::Vector3 pos, bool isDead, bool isMoving);

  int planeNo() const { return planeNo_; }
  float totalHealth() const { return totalHealth_; }
  bool isDead() const { return isDead_; }
  bool isMoving() const { return isMoving_; }
  bool moveNear() const { return moveNear_; }
  int rocketCount() const { return rocketCount_; }

 private:
  AIManager* Manager() const;
  gamemanager* Session() const;

  bool isMoving_ = false;
  bool moveNear_ = false;
  float totalHealth_ = 0;
  int planeNo_ = 0;
  float missileTimer_ = 0;
  bool isFirst_ = false;
  int rocketCount_ = 0;
  bool isDead_ = false;
};

}  // namespace game
