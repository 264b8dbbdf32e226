// Runs a defend level: picks the level's setting and difficulty from the number of defend
// levels won, feeds ground enemies into the field in batches, keeps the gate's health bar,
// counts kills and combos, and plays the win and fail sequences. A level reached through its
// rewarded offer also grants a gun.
//
// The manager's object starts active, settles the start panel and the reward on the first
// frame and switches itself off; the level start switches it on again, and from then on it
// spawns.
//
// The gun shop (gsM) is linked as an object and reached by the names it registers
// ("gunSHopNoPref", "AvailableShopItem" with each entry's "sI", "RvGunBuyButton",
// "SetGunIndiPref", "FreeGunDefendReward"); without one the saved keys stand in.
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

class gamemanager;

class defendmanager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<defendmanager>& r);

  static constexpr float kFailDelay = 2;
  static constexpr float kWinDelay = 1;
  static constexpr float kGunRewardDelay = 3.1f;
  static constexpr float kBarSeconds = 0.2f;
  static constexpr float kDangerShare = 0.4f, kDangerSeconds = 0.5f;
  static constexpr float kGateBlast = 500, kGateBlastRadius = 100;
  static constexpr float kComboSeconds = 3;
  static constexpr int kHighestVariant = 2;

  // The enemy pool and where enemies come from.
  std::vector<sg::Ref<enemyscript>> eS;
  std::vector<sg::Ref<sg::Transform>> startPos;
  int minPeople = 1;
  int maxPeople = 4;  // exclusive
  float minSpawnTimer = 1;
  float maxSpawnTimer = 3;
  bool isRespawn = false;

  // Kill counter and combo label.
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

  // The gate's health bar.
  sg::Ref<sg::Image> healthFiller;
  sg::Ref<sg::Image> bgFiller;
  sg::Color dangerColr = sg::Color::red();
  sg::Color dangerColr1 = sg::Color::red();

  bool spawnOver = false;
  int totalPeople = 0;
  bool gameEnd = false;
  int spawnCount = 10;
  float baseHealth = 0;
  int currentVar = 0;

  // Per defend level (one entry per designed level).
  std::vector<int> spawns;
  std::vector<int> enemyVar;
  std::vector<float> health;
  std::vector<std::shared_ptr<sg::Material>> skies;
  std::vector<sg::Color> fogColor;
  std::vector<sg::Ref<sg::GameObject>> Bgs;
  sg::Ref<sg::Transform> BgParent;

  sg::Ref<sg::GameObject> gate;
  sg::Ref<sg::Transform> gatePieces;
  int defendLevelNoPref = 0;
  sg::Ref<sg::Transform> lightDir;

  // The gun reward.
  sg::Ref<sg::GameObject> UnlockPanel;
  sg::Ref<sg::GameObject> gsM;
  sg::Ref<sg::Text> GunNameText;
  sg::Ref<sg::Text> StartGunNameText;
  std::vector<std::string> gunNames;  // entry n - 1 names gun number n

  sg::Ref<gamemanager> gM;
  sg::Ref<TrajectoryScript> tS;
  bool isRandom = false;
  sg::Ref<sg::Image> gunUnlockImage;
  std::vector<std::string> guns;  // sprites; entry n - 1 shows gun number n
  bool randomGun = false;
  sg::Ref<sg::GameObject> NormalMenuPanel;
  sg::Ref<sg::GameObject> RvMenuPanel;

  void Awake() override;
  void Start() override;
  void Update() override;

  int SetVar();
  sg::Vector3 SetEnemyPos();
  void ReduceHealth(float Damage);
  void CheckWin();
  void AddKillWholeCount(int no);
  void ShowBonusBlastKill(int addNo, sg::Vector3 Pos);
  void DisaBleCombo();
  void UpdateHealth();
  void DestroyGate();
  void SPawnPeople();
  void SetRvmethod();
  void SetReward();
  int levelSetting() const { return setting_; }
  // The gun this level offers and grants on its win (a gun number), 0 for none.
  int rewardGun() const { return rewardGun_; }

  // The gate's remaining health, and the time to the next batch.
  float damage() const { return damage_; }
  float timer() const { return timer_; }
  bool changeClr() const { return changeClr_; }

 private:
  sg::Sequence WinMethod();
  gamemanager* Session();
  void HidePlay();
  void ApplySky();
  // Entry i of a per-level table, the last one past its end.
  template <typename T>
  static T Level(const std::vector<T>& table, int i, T fallback);

  int enemyCount_ = 0;
  float timer_ = 0;
  bool changeClr_ = false;
  float damage_ = 0;
  int sky_ = 0;  // the sky and fog colour drawn on creation
  int setting_ = 0;  // the designed level whose background and numbers this one plays
  int rewardGun_ = 0;
  // The gun to offer: one the player does not own, the designed ones in order, then at random.
  int ChooseRewardGun();
};

}  // namespace game
