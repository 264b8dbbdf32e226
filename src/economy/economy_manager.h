// The upgrade economy of a level scene: the two upgrades bought before a rocket run (one more
// starting rocket, ten more starting level points) with coins or, when the player cannot
// afford them, with a rewarded ad; their prices and the level's reward from one designer-set
// price table; the reward a finished level pays; and the coin bursts where end-zone targets
// break apart. Coins themselves live in the interface (AddCash, ReduceCash).
#pragma once

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/transform.h"
#include "platform/vecmath.h"
#include "rocketrun/fwd.h"
#include "session/fwd.h"

namespace sg {
class Button;
class Text;
}  // namespace sg

namespace game {

class AudioManager;
class pluginScript;
class VibrationManager;

class EconomyManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<EconomyManager>& r);
  static inline sg::Ref<EconomyManager> Instance;

  // Beyond the price table every further step costs this much more.
  static constexpr int kStepBeyondTable = 150;
  // Count upgrades cost the table price times 2, from the fifth on 2.5, from the tenth on 3.
  static constexpr int kCountFactorTier1 = 5, kCountFactorTier2 = 10;
  static constexpr float kCountFactor0 = 2, kCountFactor1 = 2.5f, kCountFactor2 = 3;
  // Level points a level upgrade adds.
  static constexpr int kLevelStep = 10;
  static constexpr float kUpdateTextSeconds = 0.2f;
  static constexpr float kLevelButtonLockSeconds = 0.35f;
  static constexpr float kSkipAfterMultiplySeconds = 2;

  // Price table: entry n is the price after n earlier upgrades and the base reward of the
  // level whose zero-based number is n.
  std::vector<int> ListCountPrice;

  sg::Ref<IngameUI> UI;
  sg::Ref<newrocketContrlr> rC;
  sg::Ref<gamemanager> gM;

  // Upgrade panel.
  sg::Ref<sg::GameObject> upgradeParent;
  sg::Ref<sg::Text> rocketlevelText;
  sg::Ref<sg::GameObject> levelLockObj;
  sg::Ref<sg::GameObject> levelUnLockObj;
  sg::Ref<sg::Transform> LevelButtonObj;
  sg::Ref<sg::Button> levelButton;
  sg::Ref<sg::Text> DisplayLevelPrice;
  sg::Ref<sg::Text> rocketCountText;
  sg::Ref<sg::GameObject> CountLockObj;
  sg::Ref<sg::GameObject> CountUnLockObj;
  sg::Ref<sg::Transform> CountButtonObj;
  sg::Ref<sg::Text> DisplayCountPrice;
  sg::Ref<sg::Text> DisplayLevelNoText;
  sg::Ref<sg::Text> DisplayRocketnameText;
  sg::Ref<sg::Animator> upgradeUIAnim;

  // Rewards.
  sg::Ref<sg::Text> rewardWinUIText;
  std::vector<sg::Ref<sg::Text>> moneyrewardText;
  // Coin pick-up effects, used in turn.
  std::vector<sg::Ref<sg::GameObject>> moneyObj;

  // Run-time values. The swarm reads the two starting values when the level begins.
  int minReward = 0;
  int maxReward = 0;
  int CurrentReward = 0;
  int CountCost = 0;
  int UpgradeCost = 0;
  int rocketCountLevelPref = 0;
  int rocketUpgradeLevelPref = 0;
  int currentCountPref = 1;
  int currentLevelPref = 1;
  bool Updatetext = true;
  int moneyObjNo = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The price table rules, for any table of at least one entry.
  static int BasePrice(const std::vector<int>& table, int n);
  static int CountPrice(const std::vector<int>& table, int n);
  static int BaseReward(const std::vector<int>& table, int levelNo);

  void SetEconomy();
  void SetButtonPrice(bool isUpgrade);
  void SetReward(float currentpower, bool isbase);
  void CheckButtons();
  void DisplayInfo();

  void BuyUpgradeCount(bool isRv);
  void BuyUpgradeLevel(bool isRv);
  void RvCount();
  void RvLevel();
  void GrantCountRV(bool isSuccess);
  void GrantLevelRV(bool isSuccess);
  void UpgradeRocketCount(bool isRv);
  void UpgradeRocketLevel(int Val, bool isRv);
  void UpdateDisplayText(const std::string& RocketName);
  void UnlockLevelButton();
  void UpdateTextStart();

  void AddNormalReward();
  // The level reward times the meter's multiplier; reported, then the level is skipped on
  // after a moment. The caller flies the amount to the counter.
  float AddReward(float Val);
  void PlayMoneyParticle(sg::Vector3 Pos);

 private:
  IngameUI* Ui() const;
  int levelNo() const;
  int cash() const;
  bool isRocketRun() const;
  void FlashLevelText();
  void PunchLevelText();
  void Punch(sg::Transform& t, float seconds, int vibrato, float elasticity);
  bool Pay(int cost, const char* source, bool isRv, void (EconomyManager::*offer)());
  void Bought(int& counter, const char* key);
  void Cheer();
  void OfferAd(const char* placement, void (EconomyManager::*grant)(bool));

  sg::Ref<AudioManager> aM;
  sg::Ref<pluginScript> pS;
  sg::Ref<VibrationManager> vM;
};

}  // namespace game
