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
class AnalyticsReporter;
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
  std::vector<int> priceTable;

  sg::Ref<LevelInterface> interface;
  sg::Ref<SwarmController> swarm;
  sg::Ref<LevelSession> session;

  // Upgrade panel.
  sg::Ref<sg::GameObject> upgradePanel;
  sg::Ref<sg::Text> levelUpgradeNumberText;
  sg::Ref<sg::GameObject> levelLockedLook;
  sg::Ref<sg::GameObject> levelUnlockedLook;
  sg::Ref<sg::Transform> levelButtonTransform;
  sg::Ref<sg::Button> levelButton;
  sg::Ref<sg::Text> levelPriceText;
  sg::Ref<sg::Text> countUpgradeNumberText;
  sg::Ref<sg::GameObject> countLockedLook;
  sg::Ref<sg::GameObject> countUnlockedLook;
  sg::Ref<sg::Transform> countButtonTransform;
  sg::Ref<sg::Text> countPriceText;
  sg::Ref<sg::Text> swarmLevelText;
  sg::Ref<sg::Text> rocketNameText;
  sg::Ref<sg::Animator> upgradePanelAnimator;

  // Rewards.
  sg::Ref<sg::Text> winRewardText;
  std::vector<sg::Ref<sg::Text>> perRocketRewardTexts;
  // Coin pick-up effects, used in turn.
  std::vector<sg::Ref<sg::GameObject>> coinBursts;

  // Run-time values. The swarm reads the two starting values when the level begins.
  int minReward = 0;
  int maxReward = 0;
  int currentReward = 0;
  int countCost = 0;
  int levelCost = 0;
  int countUpgrades = 0;
  int levelUpgrades = 0;
  int startCount = 1;
  int startLevel = 1;
  bool textSettling = true;
  int nextCoinBurst = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The price table rules, for any table of at least one entry.
  static int BasePrice(const std::vector<int>& table, int n);
  static int CountPrice(const std::vector<int>& table, int n);
  static int BaseReward(const std::vector<int>& table, int level);

  void SetRewardRange();
  void SetUpgradePrice(bool isLevelUpgrade);
  void SetReward(float power, bool isBase);
  void CheckButtons();
  void DisplayInfo();

  void BuyCountUpgrade(bool isRv);
  void BuyLevelUpgrade(bool isRv);
  void OfferCountAd();
  void OfferLevelAd();
  void GrantCountAd(bool isSuccess);
  void GrantLevelAd(bool isSuccess);
  void AddStartRocket(bool isRv);
  void AddStartLevels(int levels, bool isRv);
  void ShowRocketName(const std::string& name);
  void UnlockLevelButton();
  void EndTextSettling();

  void PayLevelReward();
  // The level reward times the meter's multiplier; reported, then the level is skipped on
  // after a moment. The caller flies the amount to the counter.
  float MultiplyReward(float multiplier);
  void PlayCoinBurst(sg::Vector3 position);

 private:
  LevelInterface* Interface() const;
  int LevelNumber() const;
  int cash() const;
  bool isRocketRun() const;
  void FlashLevelText();
  void PunchLevelText();
  void Punch(sg::Transform& t, float seconds, int vibrato, float elasticity);
  bool Pay(int cost, const char* source, bool isRv, void (EconomyManager::*offer)());
  void Bought(int& counter, const char* key);
  void Cheer();
  void OfferAd(const char* placement, void (EconomyManager::*grant)(bool));

  sg::Ref<AudioManager> audio_;
  sg::Ref<AnalyticsReporter> analytics_;
  sg::Ref<VibrationManager> haptics_;
};

}  // namespace game
