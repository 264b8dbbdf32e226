/*
 * Turns each gameplay report into a named event with a fixed set of keys and hands it to the ads
 * service. The public reporting methods all end in Send; the mission and jackpot ones get there
 * through a shared builder that keeps their keys identical. Awake makes the first instance the
 * shared one, keeps it across scene loads and initialises the service. No event is stored or
 * queued here.
 */
#include "services/analytics_reporter.h"

#include "platform/ads_service.h"
#include "platform/field_traits.h"
#include "platform/world.h"

namespace game {

void AnalyticsReporter::Reflect(sg::TypeBuilder<AnalyticsReporter>&) {}

void AnalyticsReporter::Awake() {
  if (Instance && Instance.get() != this) {
    world().Destroy(&gameObject());
  } else {
    Instance = this;
    world().DontDestroyOnLoad(&gameObject());
  }
  // Placed after both branches, so Init is called for a duplicate too, not only for the instance
  // that stays.
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->Init();
}

void AnalyticsReporter::Send(const std::string& name, const sg::AnalyticsParams& params) {
  // Without an ads service the event is dropped: it is neither kept for later nor reported to the
  // caller.
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->LogEvent(kAnalyticsTarget, name, params);
}

void AnalyticsReporter::Mission(const char* event, int missionId, const std::string& type, int bossID,
                           const std::string& bossName) {
  // missionType is the same for every mission event; the caller's type travels under
  // missionStartedType, in the completed and failed events as well.
  Send(event, {{"missionType", std::string("levels")},
               {"missionID", missionId},
               {"missionStartedType", type},
               {"bossID", bossID},
               {"bossName", bossName}});
}

void AnalyticsReporter::MissionStarted(int missionId, const std::string& type, int bossID, const std::string& bossName) {
  Mission("missionStarted", missionId, type, bossID, bossName);
}
void AnalyticsReporter::MissionCompleted(int missionId, const std::string& type, int bossID, const std::string& bossName) {
  Mission("missionCompleted", missionId, type, bossID, bossName);
}
void AnalyticsReporter::MissionFailed(int missionId, const std::string& type, int bossID, const std::string& bossName) {
  Mission("missionFailed", missionId, type, bossID, bossName);
}

// The completed event names its fight "optionalLevelType", its two sisters "optionalLevelName".
void AnalyticsReporter::OptionalLevelStarted(int lastMissionId) {
  Send("optionalLevelStarted", {{"lastMissionID", lastMissionId}, {"optionalLevelName", std::string("BOSS RV FIGHT")}});
}
void AnalyticsReporter::OptionalLevelCompleted(int lastMissionId) {
  Send("optionalLevelCompleted", {{"lastMissionID", lastMissionId}, {"optionalLevelType", std::string("BOSS RV FIGHT")}});
}
void AnalyticsReporter::OptionalLevelFailed(int lastMissionId) {
  Send("optionalLevelFailed", {{"lastMissionID", lastMissionId}, {"optionalLevelName", std::string("BOSS RV FIGHT")}});
}

void AnalyticsReporter::UpgradePurchased(bool isLevelUpgrade, int lastMissionID, int upgradeLevel, bool isRv) {
  // Both flags go out as words: a level upgrade with isRv false is sent as Name "level" and
  // upgradePurchaseType "Cash".
  Send("upgradePurchased", {{"Name", std::string(isLevelUpgrade ? "level" : "count")},
                            {"lastMissionID", lastMissionID},
                            {"upgradePurchaseType", std::string(isRv ? "RV" : "Cash")},
                            {"levelUpgrade", upgradeLevel}});
}

void AnalyticsReporter::JackPot(const char* event, int lastMissionID, float health, int bossID, const std::string& bossName) {
  Send(event, {{"lastMissionID", lastMissionID}, {"Bosshealth", health}, {"bossID", bossID}, {"bossName", bossName}});
}
void AnalyticsReporter::JackPotBossStarted(int lastMissionID, float bossHealth, int bossID, const std::string& bossName) {
  JackPot("JackPotBossStarted", lastMissionID, bossHealth, bossID, bossName);
}
void AnalyticsReporter::JackPotBossFailed(int lastMissionID, float bossHealth, int bossID, const std::string& bossName) {
  JackPot("JackPotBossFailed", lastMissionID, bossHealth, bossID, bossName);
}
void AnalyticsReporter::JackPotBossCompleted(int lastMissionID, float bossHealth, int bossID, const std::string& bossName) {
  JackPot("JackPotBossCompleted", lastMissionID, bossHealth, bossID, bossName);
}

void AnalyticsReporter::MoneyTransaction(bool isSpent, int amount, int balance, const std::string& source,
                                         const std::string& shopItem) {
  // The sign carries the direction, so amount is expected to be positive: spending 50 is sent as
  // -50, earning 50 as 50. The balance goes out as given and is not adjusted here.
  Send("money transaction", {{"amount", isSpent ? -amount : amount},
                             {"balance", balance},
                             {"source", source},
                             {"shopItem", shopItem}});
}

SG_REGISTER_COMPONENT(AnalyticsReporter)

}  // namespace game
