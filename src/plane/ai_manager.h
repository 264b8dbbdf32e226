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
#include "plane/wave_spawner.h"

namespace game {

class AudioManager;
class VibrationManager;

class AIManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<AIManager>& r);
  static inline sg::Ref<AIManager> Instance;

  // Slow motion after the last plane: scale 0.1 for 0.1 s (one real second), then 0.6 for 0.4 s.
  static constexpr float kSlowDelay = 0.2f, kSlowScale = 0.1f, kSlowWait = 0.1f;
  static constexpr float kEaseScale = 0.6f, kEaseWait = 0.4f;
  static constexpr float kWinDelay = 2;
  static constexpr float kNextWaveDelay = 0.5f;
  static constexpr float kComboSeconds = 3;
  static constexpr float kRewardSeconds = 2.52f;

  std::vector<sg::Ref<AIPlane>> planes;
  std::vector<sg::Ref<sg::Transform>> startPos;
  std::vector<sg::Ref<sg::Transform>> movePos;
  std::vector<sg::Ref<sg::Transform>> movePos1;
  std::vector<std::shared_ptr<waveSpawner>> waveCounts;  // by plane level number
  int planeCount = 0;
  int planeLevelNo = 0;

  sg::Ref<sg::ParticleSystem> blastParticle;
  sg::Ref<sg::ParticleSystem> bulletParticle;
  sg::Ref<sg::ParticleSystem> RocketBlastParticle;

  sg::Ref<sg::Text> killcountText;
  int killCount = 0;
  sg::Ref<sg::Animator> killcountAnim;
  sg::Ref<sg::Text> killcountCanvasText;
  std::vector<sg::Color> bonusColors;
  int comboNo = 0;
  int bonusColorNo = 0;
  sg::Ref<sg::Camera> MainCam;
  sg::Ref<sg::Animator> CombocountAnim;
  sg::Ref<sg::Text> CombocountText;
  sg::Ref<sg::Transform> ComboTextParent;

  sg::Ref<sg::GameObject> rocketFillObj;  // the unlock meter
  std::vector<sg::Ref<AIPlane>> startPlaneList;
  sg::Ref<sg::Transform> demoMovePos;
  // The shop's plane items; without a shop every plan in waveCounts counts as a plane level.
  std::vector<sg::Ref<sg::GameObject>> planeshopItems;
  sg::Ref<VibrationManager> vM;
  sg::Ref<sg::GameObject> wavePanel;
  sg::Ref<sg::Text> waveText;  // the wave under way, as "2/3"
  // Screen-edge markers handed each frame to the enemy rockets in flight, then the enemy
  // planes, that the camera does not show.
  std::vector<sg::Ref<sg::OffscreenIndicator>> markers;
  bool isBaseLevel = false;
  std::vector<sg::Ref<sg::ParticleSystem>> DecalEffect;
  std::vector<sg::Ref<sg::Text>> bosshealthText;
  std::vector<sg::Ref<sg::Transform>> bosshealthTextParent;
  std::vector<sg::Ref<sg::Animator>> bossHealthAnim;
  sg::Ref<ShooterCntrl> sC;
  std::vector<sg::Ref<sg::ParticleSystem>> gunExplodeParticle;
  std::vector<sg::Ref<sg::ParticleSystem>> gunHitParticle;
  int planelevelNoPref = 0;
  bool isEventCalled = false;

  void Awake() override;
  void Start() override;
  void Update() override;

  int SetPlaneUnlock() const;
  // The first wave plan whose plane is the shop plane with this index; -1 when none is.
  int PlanUnlocking(int shopIndex) const;
  float SetPlaneFillPercent() const;
  void SpawnPlane(bool isstart);
  void SpawnWave();
  void EnableMovePlane();
  void CheckWave(sg::Vector3 pos);
  void CheckRocketWave(sg::Vector3 pos);
  void AddKillCount(sg::Vector3 pos);
  void AddKillWholeCount(int no);
  void ShowBonusKill(sg::Vector3 pos);
  void ShowBonusBlastKill(int addNo, sg::Vector3 pos);
  void DisaBleCombo();
  void ShowBossKill(sg::Vector3 pos, int no);
  void SetExplosion();
  void PlayBlast(sg::Vector3 pos);
  void PlayHit(sg::Vector3 pos, int soundNO);
  void PlayDecalHit(sg::Vector3 pos);
  void PlayRocketHit(sg::Vector3 pos);
  void BlastSlowMo();
  void RvBuyPlane();
  void BuyPlane(bool isSuccess);
  void MoveNextLevel();
  void OpenShop();

  int waveNo() const { return waveNo_; }
  int totalWaveNo() const { return totalWaveNo_; }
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
  sg::Sequence SlowMO();
  sg::Vector3 ScreenPoint(sg::Vector3 world) const;

  int waveNo_ = 0;
  bool rewardPaid_ = false;
  int totalWaveNo_ = 0;
  std::vector<sg::Ref<AIPlane>> dummyplanes_;
  std::vector<sg::Ref<sg::Transform>> dummyStartPos_, dummyMovePos_, dummyMovePos1_;
  bool isRev_ = false;
  int decalNO_ = 0;
  int bossHealthNo_ = 0;
  sg::Ref<AudioManager> aM_;
};

}  // namespace game
