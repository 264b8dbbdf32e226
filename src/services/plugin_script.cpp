/*
 * Turns game events into named analytics records. The public methods each fix an event name and
 * its parameter keys, some through a shared builder, and everything ends in Send, which adds the
 * common target and hands the record to the ads service. Without that service events are dropped
 * silently, so callers need no check. Awake keeps the first instance alive across scenes and
 * initialises the service.
 */
#include "services/plugin_script.h"

#include "platform/ads_service.h"
#include "platform/field_traits.h"
#include "platform/world.h"

namespace game {

// Registers no fields or methods, so nothing here can be set or called by name through reflection.
void pluginScript::Reflect(sg::TypeBuilder<pluginScript>&) {}

void pluginScript::Awake() {
  if (Instance && Instance.get() != this) {
    world().Destroy(&gameObject());
  } else {
    Instance = this;
    world().DontDestroyOnLoad(&gameObject());
  }
  // Sits after both branches, so a duplicate that has just asked for its own destruction still
  // reaches this call.
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->Init();
}

void pluginScript::Send(const std::string& name, const sg::AnalyticsParams& params) {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->LogEvent(kAnalyticsTarget, name, params);
}

// Shared by the started, completed and failed events, which differ only in the event name. A key
// added or renamed here changes all three at once, keeping them comparable.
void pluginScript::Mission(const char* event, int missionId, const std::string& type, int bossID,
                           const std::string& bossName) {
  Send(event, {{"missionType", std::string("levels")},
               {"missionID", missionId},
               {"missionStartedType", type},
               {"bossID", bossID},
               {"bossName", bossName}});
}

void pluginScript::MissionStarted(int missionId, const std::string& type, int bossID, const std::string& bossName) {
  Mission("missionStarted", missionId, type, bossID, bossName);
}
void pluginScript::MissionCompleted(int missionId, const std::string& type, int bossID, const std::string& bossName) {
  Mission("missionCompleted", missionId, type, bossID, bossName);
}
void pluginScript::MissionFailed(int missionId, const std::string& type, int bossID, const std::string& bossName) {
  Mission("missionFailed", missionId, type, bossID, bossName);
}

// The completed event names its fight "optionalLevelType", its two sisters "optionalLevelName".
void pluginScript::OptionalLevelStarted(int LastmissionId) {
  Send("optionalLevelStarted", {{"lastMissionID", LastmissionId}, {"optionalLevelName", std::string("BOSS RV FIGHT")}});
}
void pluginScript::OptionalLevelCompleted(int LastmissionId) {
  Send("optionalLevelCompleted", {{"lastMissionID", LastmissionId}, {"optionalLevelType", std::string("BOSS RV FIGHT")}});
}
void pluginScript::OptionalLevelFailed(int LastmissionId) {
  Send("optionalLevelFailed", {{"lastMissionID", LastmissionId}, {"optionalLevelName", std::string("BOSS RV FIGHT")}});
}

// The two flags become words: a level upgrade bought with cash is sent as Name "level" and
// upgradePurchaseType "Cash", a count upgrade earned by an ad as "count" and "RV".
void pluginScript::UpgradePurchased(bool isLevelUpgrade, int lastMissionID, int LevelNo, bool isRv) {
  Send("upgradePurchased", {{"Name", std::string(isLevelUpgrade ? "level" : "count")},
                            {"lastMissionID", lastMissionID},
                            {"upgradePurchaseType", std::string(isRv ? "RV" : "Cash")},
                            {"levelUpgrade", LevelNo}});
}

// Event names and keys go out exactly as spelled, including the lower-case h in "Bosshealth", so
// correcting the spelling would start a new series in the reports. Health is passed on as given,
// without rounding or clamping.
void pluginScript::JackPot(const char* event, int lastMissionID, float health, int bossID, const std::string& bossName) {
  Send(event, {{"lastMissionID", lastMissionID}, {"Bosshealth", health}, {"bossID", bossID}, {"bossName", bossName}});
}
void pluginScript::JackPotBossStarted(int lastMissionID, float BossHealth, int bossID, const std::string& bossName) {
  JackPot("JackPotBossStarted", lastMissionID, BossHealth, bossID, bossName);
}
void pluginScript::JackPotBossFailed(int lastMissionID, float BossHealth, int bossID, const std::string& bossName) {
  JackPot("JackPotBossFailed", lastMissionID, BossHealth, bossID, bossName);
}
void pluginScript::JackPotBossCompleted(int lastMissionID, float BossHealth, int bossID, const std::string& bossName) {
  JackPot("JackPotBossCompleted", lastMissionID, BossHealth, bossID, bossName);
}

void pluginScript::MoneyTransaction(bool isSpent, int moneyVal, int CurrentBalance, const std::string& spentplace,
                                    const std::string& shopItem) {
  // The sign carries the direction, so moneyVal is expected to be positive: spending 200 sends
  // amount -200, earning 200 sends 200. The balance is reported as the caller gives it and is not
  // computed from the amount, so the caller decides whether it is the value before or after the
  // transaction.
  Send("money transaction", {{"amount", isSpent ? -moneyVal : moneyVal},
                             {"balance", CurrentBalance},
                             {"source", spentplace},
                             {"shopItem", shopItem}});
}

SG_REGISTER_COMPONENT(pluginScript)

}  // namespace game
