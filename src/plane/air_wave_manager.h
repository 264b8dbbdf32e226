// The enemy side of a plane level: which enemy planes come in how many waves, from where, and
// when the level is won; the kill counter and the combo label shown during play; and the
// shared hit and explosion effects that bullets, enemy planes, bosses, barrels, buildings and
// thrown objects all use. In base levels (isBaseLevel) it spawns nothing and only provides the
// effects and counters. After a win it offers the plane the level unlocks.
#pragma once

#include <memory>
#include <vector>

#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/offscreen_indicator.h"
#include "platform/particles.h"
#include "platform/sequence.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"
#include "plane/fwd.h"
#include "plane/wave_plan.h"

namespace game {

class AudioManager;
class VibrationManager;

class AirWaveManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<AirWaveManager>& r);
  static inline sg::Ref<AirWaveManager> Instance;

  // Slow motion after the last plane: scale 0.1 for 0.1 s (one real second), then 0.6 for 0.4 s.
  static constexpr float kSlowDelay = 0.2f, kSlowScale = 0.1f, kSlowWait = 0.1f;
  static constexpr float kEaseScale = 0.6f, kEaseWait = 0.4f;
  static constexpr float kWinDelay = 2;
  static constexpr float kNextWaveDelay = 0.5f;
  static constexpr float kComboSeconds = 3;
  static constexpr float kRewardSeconds = 2.52f;

  std::vector<sg::Ref<EnemyPlane>> planes;
  std::vector<sg::Ref<sg::Transform>> spawnPoints;
  std::vector<sg::Ref<sg::Transform>> holdPoints;
  std::vector<sg::Ref<sg::Transform>> otherHoldPoints;
  std::vector<std::shared_ptr<WavePlan>> wavePlans;  // by plane level number
  int targetsLeft = 0;
  int planNumber = 0;

  sg::Ref<sg::ParticleSystem> blastEffect;
  sg::Ref<sg::ParticleSystem> hitEffect;
  sg::Ref<sg::ParticleSystem> rocketBlastEffect;

  sg::Ref<sg::Text> killCountText;
  int killCount = 0;
  sg::Ref<sg::Animator> killCountAnimator;
  sg::Ref<sg::Text> killCountCanvasText;
  std::vector<sg::Color> comboColors;
  int combo = 0;
  int comboColor = 0;
  sg::Ref<sg::Camera> mainCamera;
  sg::Ref<sg::Animator> comboAnimator;
  sg::Ref<sg::Text> comboText;
  sg::Ref<sg::Transform> comboLabel;

  sg::Ref<sg::GameObject> fillMeter;  // the unlock meter
  std::vector<sg::Ref<EnemyPlane>> startPlanes;
  sg::Ref<sg::Transform> demoHoldPoint;
  // The shop's plane items; without a shop every plan in wavePlans counts as a plane level.
  std::vector<sg::Ref<sg::GameObject>> planeEntries;
  sg::Ref<VibrationManager> haptics;
  sg::Ref<sg::GameObject> wavePanel;
  sg::Ref<sg::Text> waveText;  // the wave under way, as "2/3"
  // Screen-edge markers handed each frame to the enemy rockets in flight, then the enemy
  // planes, that the camera does not show.
  std::vector<sg::Ref<sg::OffscreenIndicator>> markers;
  bool isBaseLevel = false;
  std::vector<sg::Ref<sg::ParticleSystem>> decalEffects;
  std::vector<sg::Ref<sg::Text>> damageTexts;
  std::vector<sg::Ref<sg::Transform>> damageLabels;
  std::vector<sg::Ref<sg::Animator>> damageAnimators;
  sg::Ref<GunTurret> turret;
  std::vector<sg::Ref<sg::ParticleSystem>> gunBlastEffects;
  std::vector<sg::Ref<sg::ParticleSystem>> gunHitEffects;
  int planeLevelNumber = 0;
  bool failReported = false;

  void Awake() override;
  void Start() override;
  void Update() override;

  int UnlockedPlane() const;
  // The first wave plan whose plane is the shop plane with this index; -1 when none is.
  int PlanUnlocking(int shopIndex) const;
  float MeterShare() const;
  void SpawnPlane(bool isStart);
  void SpawnWave();
  void ReleaseStartPlanes();
  void CheckWave(sg::Vector3 pos);
  void CheckRocketWave(sg::Vector3 pos);
  void AddKillCount(sg::Vector3 pos);
  void AddKills(int no);
  void ShowKillCombo(sg::Vector3 pos);
  void ShowBlastCombo(int kills, sg::Vector3 pos);
  void ClearCombo();
  void ShowBossDamage(sg::Vector3 pos, int no);
  void PickGunEffects();
  void PlayBlast(sg::Vector3 pos);
  void PlayHit(sg::Vector3 pos, int sound);
  void PlayDecalHit(sg::Vector3 pos);
  void PlayRocketHit(sg::Vector3 pos);
  void BlastSlowMotion();
  void ClaimPlaneWithAd();
  void GrantPlane(bool isSuccess);
  void MoveNextLevel();
  void OpenShop();

  int Wave() const { return wave_; }
  int WaveCount() const { return waveCount_; }
  // Colour index of a combo raised one kill at a time, and of one raised by blasts.
  static int KillComboColor(int combo, int previous);
  static int BlastComboColor(int combo, int previous);

 private:
  void SetUpLevel();
  void NextWave();
  void ShowCombo(sg::Vector3 pos);
  void ShowKillCount();
  void WinLevel(bool stopGun);
  void ShowWave();
  sg::Sequence SlowMotion();
  sg::Vector3 ScreenPoint(sg::Vector3 world) const;

  int wave_ = 0;
  bool rewardPaid_ = false;
  int waveCount_ = 0;
  std::vector<sg::Ref<EnemyPlane>> planePool_;
  std::vector<sg::Ref<sg::Transform>> spawnPool_, holdPool_, otherHoldPool_;
  bool otherSide_ = false;
  int nextDecal_ = 0;
  int nextDamageLabel_ = 0;
  sg::Ref<AudioManager> audio_;
};

}  // namespace game
