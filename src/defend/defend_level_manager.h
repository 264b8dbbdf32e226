// Runs a defend level: picks the level's setting and difficulty from the number of defend
// levels won, feeds ground enemies into the field in batches, keeps the gate's health bar,
// counts kills and combos, and plays the win and fail sequences. A level reached through its
// rewarded offer also grants a gun.
//
// The manager's object starts active, settles the start panel and the reward on the first
// frame and switches itself off; the level start switches it on again, and from then on it
// spawns.
//
// The gun shop (gunShop) is linked as an object and reached by the names it registers
// ("rewardCounter", "offeredGun", "unownedGuns" with each entry's "number", "gunAdButton",
// "SetBadge", "GrantDefendGun", "isAdLevel"); without one the saved keys stand in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "defend/fwd.h"
#include "platform/animator.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/ui_widgets.h"
#include "platform/vecmath.h"

namespace game {

class LevelSession;

class DefendLevelManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<DefendLevelManager>& r);

  static constexpr float kFailDelay = 2;
  static constexpr float kWinDelay = 1;
  static constexpr float kGunRewardDelay = 3.1f;
  static constexpr float kBarSeconds = 0.2f;
  static constexpr float kDangerShare = 0.4f, kDangerSeconds = 0.5f;
  static constexpr float kGateBlast = 500, kGateBlastRadius = 100;
  static constexpr float kComboSeconds = 3;
  static constexpr int kHighestVariant = 2;

  // The enemy pool and where enemies come from.
  std::vector<sg::Ref<GroundPerson>> enemies;
  std::vector<sg::Ref<sg::Transform>> startPoints;
  int minBatchSize = 1;
  int maxBatchSize = 4;  // exclusive
  float minBatchDelay = 1;
  float maxBatchDelay = 3;
  bool isReviving = false;

  // Kill counter and combo label.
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

  // The gate's health bar.
  sg::Ref<sg::Image> healthFill;
  sg::Ref<sg::Image> healthFillBackground;
  sg::Color dangerColor = sg::Color::red();
  sg::Color dangerBackgroundColor = sg::Color::red();

  bool allSent = false;
  int peopleToSend = 0;
  bool isOver = false;
  int killsToWin = 10;
  float gateHealth = 0;
  int highestVariant = 0;

  // Per defend level (one entry per designed level).
  std::vector<int> enemyCounts;
  std::vector<int> enemyVariants;
  std::vector<float> gateHealths;
  std::vector<std::shared_ptr<sg::Material>> skies;
  std::vector<sg::Color> fogColors;
  std::vector<sg::Ref<sg::GameObject>> backgrounds;
  sg::Ref<sg::Transform> backgroundParent;

  sg::Ref<sg::GameObject> gate;
  sg::Ref<sg::Transform> gatePieces;
  int defendLevelsWon = 0;
  sg::Ref<sg::Transform> sunLight;

  // The gun reward.
  sg::Ref<sg::GameObject> unlockPanel;
  sg::Ref<sg::GameObject> gunShop;
  sg::Ref<sg::Text> gunNameText;
  sg::Ref<sg::Text> startGunNameText;
  std::vector<std::string> gunNames;  // entry n - 1 names gun number n

  sg::Ref<LevelSession> session;
  sg::Ref<MissileLauncher> launcher;
  bool isRandomSetting = false;
  sg::Ref<sg::Image> gunUnlockImage;
  std::vector<std::string> gunSprites;  // sprites; entry n - 1 shows gun number n
  bool isRandomGun = false;
  sg::Ref<sg::GameObject> normalMenuPanel;
  sg::Ref<sg::GameObject> adMenuPanel;

  void Awake() override;
  void Start() override;
  void Update() override;

  int DrawVariant();
  sg::Vector3 StartPoint();
  void DamageGate(float damage);
  void CountKill();
  void AddKills(int kills);
  void ShowBlastCombo(int kills, sg::Vector3 position);
  void ClearCombo();
  void UpdateHealthBar();
  void DestroyGate();
  void SendBatch();
  void ChooseMenuPanel();
  void ShowRewardGun();
  int LevelSetting() const { return setting_; }
  // The gun this level offers and grants on its win (a gun number), 0 for none.
  int RewardGun() const { return rewardGun_; }

  // The gate's remaining health, and the time to the next batch.
  float HealthLeft() const { return healthLeft_; }
  float BatchTimer() const { return batchTimer_; }
  bool InDanger() const { return inDanger_; }

 private:
  sg::Sequence WinSequence();
  LevelSession* Session();
  void HidePlay();
  void ApplySky();
  // Entry i of a per-level table, the last one past its end.
  template <typename T>
  static T Level(const std::vector<T>& table, int i, T fallback);

  int sentCount_ = 0;
  float batchTimer_ = 0;
  bool inDanger_ = false;
  float healthLeft_ = 0;
  int sky_ = 0;  // the sky and fog colour drawn on creation
  int setting_ = 0;  // the designed level whose background and numbers this one plays
  int rewardGun_ = 0;
  // The gun to offer: one the player does not own, the designed ones in order, then at random.
  int ChooseRewardGun();
};

}  // namespace game
