// The player's own plane as a level scene shows it: the plane model and skin chosen in the
// shop, its jet sound, and its flight during the opening of the level. In a rocket run it flies
// off when the run starts; in plane and base levels it is stopped and hidden when play begins
// and the gun turret takes over; in base levels the scrolling background brings the end marker
// to it, which starts the boss approach. A hostage level may fly it past once, and a troop
// fight releases the enemy-side camera from it shortly after the start.
#pragma once

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/render_data.h"
#include "platform/sequence.h"
#include "platform/ui_widgets.h"
#include "plane/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class PlayerPlane : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<PlayerPlane>& r);

  static constexpr float kFlyOffZ = 15, kFlyOffSeconds = 2, kFlyOffDelay = 0.1f;
  static constexpr float kLowVolume = 0.1f, kFadeSeconds = 1;
  static constexpr float kFightReleaseDelay = 1.5f;
  static constexpr float kHostageDistance = 200, kHostageSeconds = 2.6f;
  static constexpr float kBossApproachSpeed = -17, kBossHeight = 0.55f, kBossRiseSeconds = 0.4f;
  static constexpr float kTurretResetSeconds = 0.5f;

  sg::Ref<sg::GameObject> planeShop;  // the plane shop
  sg::Ref<sg::Transform> models;
  bool isStopped = false;
  std::vector<sg::Ref<sg::MeshRenderer>> bodyRenderers;
  std::vector<sg::Ref<sg::MeshRenderer>> wings;
  sg::Ref<sg::GameObject> epicExtras;
  float speed = -10;
  std::vector<sg::Ref<sg::AudioSource>> jetAudio;
  sg::Ref<sg::GameObject> baseLevel;  // the base level manager
  sg::Ref<sg::Animator> circlingAnimator;
  sg::Ref<GunTurret> turret;
  sg::Ref<sg::GameObject> bossObject;  // the boss of a base level
  bool isHostageFlyby = false;
  sg::Ref<sg::Transform> hostageFlybyStart;
  float hostageScale = 7.4f;
  sg::Ref<sg::GameObject> missiles;
  sg::Ref<sg::GameObject> enemyCamera;
  sg::Ref<sg::Animator> planeAnimator;
  bool isFightLevel = false;
  sg::Ref<sg::GameObject> skinAdButton;
  sg::Ref<sg::GameObject> freeSkinButton;
  sg::Ref<sg::Image> skinRewardImage;
  std::vector<std::string> skinSprites;
  sg::Ref<sg::Image> bossImage;
  sg::Ref<sg::Image> fightBossImage;
  sg::Ref<sg::Text> bossNameText;
  std::vector<std::string> bossNames;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void ShowChosenPlane();
  void ApplySkin();
  void DressEpicExtra(int plane, int epicSkin);
  void FlyOff();
  void StopAndQuietJet();
  void HidePlane();
  void ShowPlane();
  void ReleaseEnemyCamera();
  void FlyPastHostages();
  void SkipFight();
  void FightWithAd();
  void GrantFight(bool isSuccess);

  bool BossApproachStarted() const { return bossApproachStarted_; }

 private:
  sg::Sequence ApproachBoss();
  sg::AudioSource* Jet() const;
  // The skin texture of the selected plane: the shop's choice, else what the body wears.
  std::string SkinTexture() const;

  bool bossApproachStarted_ = false;
};

}  // namespace game
