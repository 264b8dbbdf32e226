// One ground person with a rag-doll body. Three roles by designer flags: a defend enemy that
// walks to the gate on the navigation mesh, punches it, wears down under missile blasts and
// comes back at a start point while the level still has enemies to send; a roaming person
// that wanders between points around a target building and falls or dances with it; and a
// standing target that falls to a bullet or a building's or barrel's blast.
//
// Tags: a living defend enemy carries "enemy" (missile blasts only hurt those), a dead one
// "Untagged". The gate's trigger volume is tagged "wall".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "finale/fwd.h"
#include "platform/animator.h"
#include "platform/assets.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/navigation.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/render_data.h"
#include "platform/rigidbody.h"
#include "platform/vecmath.h"
#include "plane/fwd.h"

namespace game {

class DefendLevelManager;

class GroundPerson : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<GroundPerson>& r);

  // How far ahead of its placed spot a defend enemy's reach point lies.
  static constexpr float kReachAhead = 70;
  static constexpr float kDefendDisableDelay = 2, kKillDisableDelay = 3;
  static constexpr float kArrived = 0.1f;
  static constexpr float kRoamMin = 1, kRoamMax = 4.1f;
  static constexpr float kRocketLevelSpeed = 10;
  static constexpr float kVariant1Speed = 2, kVariant2Speed = 3;
  static constexpr float kVariant1Scale = 2;
  static constexpr int kIdlePoses = 4, kDances = 3;

  std::vector<sg::Ref<sg::Rigidbody>> ragdollBodies;
  sg::Ref<sg::Animator> animator;
  bool isRoaming = false;
  std::vector<sg::Ref<sg::Transform>> roamPoints;
  float moveSpeed = 5;
  sg::Ref<sg::MeshRenderer> mesh;
  sg::Ref<AirWaveManager> airWaves;
  bool isDead = false;
  bool isDefendEnemy = false;
  bool canMove = false;
  sg::Ref<sg::Transform> reachPoint;
  bool wasDeactivated = false;
  sg::Ref<sg::NavMeshAgent> agent;
  sg::Color startColor = sg::Color::white();
  sg::Ref<DefendLevelManager> defendLevel;
  sg::Ref<sg::ParticleSystem> hitEffect;
  int variant = 0;
  std::vector<float> punchDamages;
  std::vector<float> variantHealths;
  std::vector<std::shared_ptr<sg::Material>> variantMaterials;
  std::vector<std::shared_ptr<sg::AnimatorController>> variantControllers;
  std::vector<sg::Ref<sg::GameObject>> helmets;
  int idlePose = 0;
  bool inRocketLevel = false;
  sg::Ref<EndSequence> endSequence;
  sg::Ref<sg::Transform> emojiPoint;
  std::string status;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;
  void OnTriggerExit(sg::Collider& other) override;

  void ApplyVariant(bool isStart);
  void StartWalk(sg::Vector3 p);
  void SetKinematic(bool yes, sg::Vector3 pos = {});
  void Revive();
  void Smile();
  void Celebrate();
  void KillByBullet(sg::Vector3 pos);
  void KillByBlast(sg::Vector3 pos);
  void KillByMissile(sg::Vector3 pos, float upforce, float power, float radius);
  void Punch();
  void Deactivate();
  void NextRoamPoint();
  void WalkToGate();

  float CurrentHealth() const { return currentHealth_; }
  bool IsHit() const { return isHit_; }
  bool StartedBefore() const { return startedBefore_; }

 private:
  sg::Material* BodyMaterial() const;
  void SetBodyColor(sg::Color c);
  // andBack: there and back again (a flash).
  void TweenBodyColor(sg::Color to, float seconds, bool andBack = false);
  // A blast throws every piece of the rag doll: straight up, then away from the blast.
  void ThrowBodies(float upforce, float power, sg::Vector3 from, float radius);
  void FallWithBlast(sg::Vector3 pos, float power, float radius, float disableDelay);
  float HealthOf(int variant) const;
  void Trigger(const std::string& name);

  struct PiecePose {
    sg::Ref<sg::Transform> piece;
    sg::Vector3 position;
    sg::Quaternion rotation;
  };

  bool isHit_ = false;
  sg::Ref<sg::Transform> roamTarget_;
  float roamDelay_ = 1;
  float distanceToTarget_ = 0;
  float currentHealth_ = 0;
  bool startedBefore_ = false;
  bool isSetUp_ = false;
  std::vector<PiecePose> restPose_;
};

}  // namespace game
