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

class defendmanager;

class enemyscript : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<enemyscript>& r);

  // How far ahead of its placed spot a defend enemy's reach point lies.
  static constexpr float kReachAhead = 70;
  static constexpr float kDefendDisableDelay = 2, kKillDisableDelay = 3;
  static constexpr float kArrived = 0.1f;
  static constexpr float kRoamMin = 1, kRoamMax = 4.1f;
  static constexpr float kRocketLevelSpeed = 10;
  static constexpr float kVariant1Speed = 2, kVariant2Speed = 3;
  static constexpr float kVariant1Scale = 2;
  static constexpr int kIdlePoses = 4, kDances = 3;

  std::vector<sg::Ref<sg::Rigidbody>> rb;
  sg::Ref<sg::Animator> anim;
  bool isRoaming = false;
  std::vector<sg::Ref<sg::Transform>> movePos;
  float moveSpeed = 5;
  sg::Ref<sg::MeshRenderer> mesh;
  sg::Ref<AIManager> aM;
  bool isDead = false;
  bool isDefend = false;
  bool canMove = false;
  sg::Ref<sg::Transform> reachpos;
  bool isOff = false;
  sg::Ref<sg::NavMeshAgent> Ai;
  sg::Color startColr = sg::Color::white();
  sg::Ref<defendmanager> dF;
  sg::Ref<sg::ParticleSystem> HitParticle;
  int VarNo = 0;
  std::vector<float> damages;
  std::vector<float> health;
  std::vector<std::shared_ptr<sg::Material>> varMat;
  std::vector<std::shared_ptr<sg::AnimatorController>> controller;
  std::vector<sg::Ref<sg::GameObject>> helmet;
  int animNo = 0;
  bool isRocketLevel = false;
  sg::Ref<endPart> eP;
  sg::Ref<sg::Transform> emojiePos;
  std::string status;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;
  void OnTriggerExit(sg::Collider& other) override;

  void SetVariant(bool isStart);
  void StartFight(sg::Vector3 p);
  void IsKinematic(bool yes, sg::Vector3 pos = {});
  void Revive();
  void SmileEnemies();
  void Win();
  void BulletKill(sg::Vector3 pos);
  void BlastKill(sg::Vector3 pos);
  void DefendKill(sg::Vector3 pos, float upforce, float power, float radius);
  void Punch();
  void DisableObj();
  void ChangemovePos();
  void Movement();

  float currentHealth() const { return currentHealth_; }
  bool isDone() const { return isDone_; }
  bool isRepeat() const { return isRepeat_; }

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
    sg::Ref<sg::Transform> t;
    sg::Vector3 position;
    sg::Quaternion rotation;
  };

  bool isDone_ = false;
  sg::Ref<sg::Transform> runPos_;
  float delayTimer_ = 1;
  float dis_ = 0;
  float currentHealth_ = 0;
  bool isRepeat_ = false;
  bool setUp_ = false;
  std::vector<PiecePose> restPose_;
};

}  // namespace game
