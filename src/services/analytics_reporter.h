// The analytics component: builds the progression and economy events (missions, the
// optional boss fight, the jackpot boss, upgrades, money) and sends them to the
// ads-and-analytics service. One instance lives for the whole run; later copies destroy
// their object on creation. Event names, keys and fixed values are the service's vocabulary
// and are sent exactly as written here.
#pragma once

#include <string>

#include "platform/analytics_sink.h"
#include "platform/component.h"
#include "platform/object.h"

namespace game {

class AnalyticsReporter : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<AnalyticsReporter>& r);
  static inline sg::Ref<AnalyticsReporter> Instance;
  // The service's analytics back end these events go to.
  static constexpr int kAnalyticsTarget = 4;

  void Awake() override;

  void MissionStarted(int missionId, const std::string& missionStartedType, int bossID, const std::string& bossName);
  void MissionCompleted(int missionId, const std::string& missionStartedType, int bossID, const std::string& bossName);
  void MissionFailed(int missionId, const std::string& missionStartedType, int bossID, const std::string& bossName);
  void OptionalLevelStarted(int lastMissionId);
  void OptionalLevelCompleted(int lastMissionId);
  void OptionalLevelFailed(int lastMissionId);
  void UpgradePurchased(bool isLevelUpgrade, int lastMissionID, int upgradeLevel, bool isRv);
  void JackPotBossStarted(int lastMissionID, float bossHealth, int bossID, const std::string& bossName);
  void JackPotBossFailed(int lastMissionID, float bossHealth, int bossID, const std::string& bossName);
  void JackPotBossCompleted(int lastMissionID, float bossHealth, int bossID, const std::string& bossName);
  void MoneyTransaction(bool isSpent, int amount, int balance, const std::string& source,
                        const std::string& shopItem);

 private:
  void Send(const std::string& name, const sg::AnalyticsParams& params);
  void Mission(const char* event, int missionId, const std::string& type, int bossID, const std::string& bossName);
  void JackPot(const char* event, int lastMissionID, float health, int bossID, const std::string& bossName);
};

}  // namespace game
