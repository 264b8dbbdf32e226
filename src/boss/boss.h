// The monster boss at the end of a base level. When the plane reaches the end marker it makes
// its entrance (showing up in place, or walking in), then the player chooses on the base-defend
// panel: watch a rewarded ad and fight it with the gun turret, or skip to its gift. In the
// fight every bullet takes 1 health, a thrown object shot down takes 20, and the boss grabs and
// throws objects at the player every 7 to 8.1 s. Its death plays a slow-motion fall, then the
// epic-skin gift or a plain win. Its animation clips drive the grabbing, throwing and sounds by
// calling its operations at their frames.
#pragma once

#include <vector>

#include "boss/fwd.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/sequence.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"
#include "plane/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class LevelSession;
class PlaneShop;

class Boss : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<Boss>& r);

  // Timings of the sequences, in scaled seconds.
  static constexpr float kFirstThrowMin = 1, kFirstThrowMax = 3.1f;
  static constexpr float kThrowMin = 7, kThrowMax = 8.1f;
  static constexpr int kThrownHit = 20;
  static constexpr float kDeathScale = 0.3f, kDeathSlowWait = 0.5f;
  static constexpr float kChestWait = 1.6f;
  static constexpr float kRewardSeconds = 2.52f, kRewardWinDelay = 2.6f;
  static constexpr int kBulletSound = 2;  // "bulletconcrete"
  static constexpr int kDamageLabel = 5;

  sg::Ref<sg::Animator> animator;
  sg::Ref<sg::GameObject> bossCamera;
  sg::Ref<PlaneShop> planeShop;  // the scene's when unset
  sg::Ref<AirWaveManager> airWaves;
  sg::Ref<PlayerPlane> playerPlane;
  float health = 50;
  bool canHit = false;
  bool isFighting = false;
  float throwTimer = 0;
  sg::Ref<sg::GameObject> bossSkin;
  sg::Ref<sg::ParticleSystem> entryParticle;
  sg::Ref<sg::GameObject> gameplayPanel;
  sg::Ref<sg::GameObject> bossPanel;
  sg::Ref<sg::Image> healthFill;
  sg::Ref<sg::Image> trailingHealthFill;
  bool showsUpInPlace = false;
  bool walksIn = false;
  sg::Ref<sg::Transform> walkPoint;
  sg::Ref<sg::Transform> reachPoint;
  sg::Ref<sg::Transform> hand;
  float grabRadius = 4;
  std::vector<sg::Ref<sg::GameObject>> carriedThrowables;
  sg::Ref<sg::GameObject> heldThrowable;
  sg::Ref<sg::Transform> flightRoot;
  sg::Ref<sg::Transform> hipPoint;
  sg::Ref<sg::Transform> deathCameraPoint;
  sg::Ref<sg::AudioSource> squidAudio;
  sg::Ref<sg::AudioSource> bossAudio;
  int deathSeconds = 2;
  // The throw turns the boss to its pile, then back for the throw: local rotations (degrees).
  // The throw's should face the player and the boss camera, or the boss ends turned away.
  sg::Vector3 grabRotation{0, 173, 0};
  sg::Vector3 throwRotation{0, 139, 0};
  // The skin offer after a won fight: the fight already granted the skin, so its ad and
  // decline buttons go and the free collect button shows.
  std::vector<sg::Ref<sg::GameObject>> adOfferButtons;
  // On the first base level the throws are gentle: this many reach the player harmlessly,
  // the later ones hurt as elsewhere, so a player who never shoots still meets an end.
  int gentleHarmlessThrows = 2;
  sg::Ref<sg::GameObject> collectButton;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void StartFight();
  void BeginRewardedFight();
  void SkipFight();
  void ReduceHealth(int no);
  void RestoreShopStage();

  // Called from the animation clips.
  void Collect();
  void TakeCarried();
  void Throw();
  // True for a gentle level's throw that may still reach the player harmlessly (and counts it).
  bool TakeHarmlessThrow();
  void TurnToPile();
  void TurnToThrow();
  void PlaySound();
  void PlayDeathSound();
  void PlaySquidAudio();
  void PlayEntryParticle();
  void Shake();

  float totalHealth() const { return totalHealth_; }
  bool canFight() const { return canFight_; }
  bool isDead() const { return isDead_; }
  int CarriedIndex() const { return carriedIndex_; }

  // Whether the shop still has an epic skin to give; a scene without a shop has none.
  bool HasEpicSkinLeft() const;

 private:
  int harmlessThrows_ = 0;
  sg::Sequence ShowUpEntry();
  sg::Sequence WalkInEntry();
  sg::Sequence FightStart();
  sg::Sequence Death();
  sg::Sequence Gift();
  void ShowOnBossCamera();
  void FollowHip();
  void FillBars(float first, float secondDelay, float second);
  void ShowChest();
  GunTurret* Turret() const;
  PlaneShop* Shop() const;
  void Report(bool completed) const;

  sg::Ref<LevelSession> session_;
  float totalHealth_ = 50;
  bool canFight_ = false;
  bool isDead_ = false;
  int carriedIndex_ = 0;
};

}  // namespace game
