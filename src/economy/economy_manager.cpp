#include "economy/economy_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "services/ad_manager.h"
#include "services/audio_manager.h"
#include "services/analytics_reporter.h"
#include "services/vibration_manager.h"
#include "session/level_session.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"

namespace game {

namespace {

constexpr const char* kNoShop = "NO SHOP";
constexpr float kFlashSeconds = 0.25f;
constexpr float kTextPunchSeconds = 0.5f, kButtonPunchSeconds = 0.25f;
const sg::Vector3 kPunch(0.2f, 0.2f, 0.2f);

// Prices and rewards stay inside the integer balance however far a player gets.
int ClampToInt(double v) {
  // The clamp comes before the cast, since converting a double outside the int range is undefined.
  // Fractions are cut off, so 149.9 gives 149.
  return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(std::numeric_limits<int>::max())));
}

void SetText(const sg::Ref<sg::Text>& t, std::string s) {
  if (sg::Text* text = t.get()) text->SetText(std::move(s));
}

void Show(const sg::Ref<sg::GameObject>& go, bool on) {
  if (sg::GameObject* g = go.get()) g->SetActive(on);
}

}  // namespace

void EconomyManager::Reflect(sg::TypeBuilder<EconomyManager>& r) {
  r.Field("priceTable", &EconomyManager::priceTable).Required();
  r.Field("interface", &EconomyManager::interface);
  r.Field("swarm", &EconomyManager::swarm);
  r.Field("session", &EconomyManager::session);
  r.Field("upgradePanel", &EconomyManager::upgradePanel);
  r.Field("levelUpgradeNumberText", &EconomyManager::levelUpgradeNumberText);
  r.Field("levelLockedLook", &EconomyManager::levelLockedLook);
  r.Field("levelUnlockedLook", &EconomyManager::levelUnlockedLook);
  r.Field("levelButtonTransform", &EconomyManager::levelButtonTransform);
  r.Field("levelButton", &EconomyManager::levelButton);
  r.Field("levelPriceText", &EconomyManager::levelPriceText);
  r.Field("countUpgradeNumberText", &EconomyManager::countUpgradeNumberText);
  r.Field("countLockedLook", &EconomyManager::countLockedLook);
  r.Field("countUnlockedLook", &EconomyManager::countUnlockedLook);
  r.Field("countButtonTransform", &EconomyManager::countButtonTransform);
  r.Field("countPriceText", &EconomyManager::countPriceText);
  r.Field("swarmLevelText", &EconomyManager::swarmLevelText);
  r.Field("rocketNameText", &EconomyManager::rocketNameText);
  r.Field("upgradePanelAnimator", &EconomyManager::upgradePanelAnimator);
  r.Field("winRewardText", &EconomyManager::winRewardText);
  r.Field("perRocketRewardTexts", &EconomyManager::perRocketRewardTexts);
  r.Field("coinBursts", &EconomyManager::coinBursts);
  // Run-time values, registered so that the swarm (which reads its starting count and level
  // by these names) and the state dump can see them; scenes leave them alone.
  r.Field("minReward", &EconomyManager::minReward);
  r.Field("maxReward", &EconomyManager::maxReward);
  r.Field("currentReward", &EconomyManager::currentReward);
  r.Field("countCost", &EconomyManager::countCost);
  r.Field("levelCost", &EconomyManager::levelCost);
  r.Field("countUpgrades", &EconomyManager::countUpgrades);
  r.Field("levelUpgrades", &EconomyManager::levelUpgrades);
  r.Field("startCount", &EconomyManager::startCount);
  r.Field("startLevel", &EconomyManager::startLevel);
  r.Field("textSettling", &EconomyManager::textSettling);
  r.Field("nextCoinBurst", &EconomyManager::nextCoinBurst);

  r.Method("SetRewardRange", &EconomyManager::SetRewardRange);
  r.Method("SetUpgradePrice", &EconomyManager::SetUpgradePrice);
  r.Method("CheckButtons", &EconomyManager::CheckButtons);
  r.Method("DisplayInfo", &EconomyManager::DisplayInfo);
  r.Method("BuyCountUpgrade", &EconomyManager::BuyCountUpgrade);
  r.Method("BuyLevelUpgrade", &EconomyManager::BuyLevelUpgrade);
  r.Method("OfferCountAd", &EconomyManager::OfferCountAd);
  r.Method("OfferLevelAd", &EconomyManager::OfferLevelAd);
  r.Method("GrantCountAd", &EconomyManager::GrantCountAd);
  r.Method("GrantLevelAd", &EconomyManager::GrantLevelAd);
  r.Method("AddStartRocket", &EconomyManager::AddStartRocket);
  r.Method("ShowRocketName", &EconomyManager::ShowRocketName);
  r.Method("UnlockLevelButton", &EconomyManager::UnlockLevelButton);
  r.Method("EndTextSettling", &EconomyManager::EndTextSettling);
  r.Method("PayLevelReward", &EconomyManager::PayLevelReward);

  r.Validate([](EconomyManager& e, sg::Validator& v) {
    if (e.priceTable.empty()) v.Error("priceTable", "needs at least one price");
    for (std::size_t i = 0; i < e.priceTable.size(); ++i)
      if (e.priceTable[i] < 0) v.Error("priceTable", fmt::format("price {} is negative", i));
  });
}

// Price table ------------------------------------------------------------------------------------

int EconomyManager::BasePrice(const std::vector<int>& table, int n) {
  // With a table of 100, 200, 300, n = 1 gives 200, n = 2 gives 300 plus no steps, and n = 4 gives
  // 300 plus two steps of kStepBeyondTable. The sum is made in double so that it cannot overflow
  // before ClampToInt cuts it. A negative n counts as 0 and an empty table costs nothing.
  if (table.empty()) return 0;
  const int last = static_cast<int>(table.size()) - 1;
  n = std::max(n, 0);
  if (n < last) return table[n];
  return ClampToInt(static_cast<double>(table[last]) + static_cast<double>(kStepBeyondTable) * (n - last));
}

int EconomyManager::CountPrice(const std::vector<int>& table, int n) {
  double base = BasePrice(table, n);
  if (n < kCountFactorTier1) return ClampToInt(base * kCountFactor0);
  // The middle factor is worked in single precision and truncated, as the prices have always been.
  if (n < kCountFactorTier2) return ClampToInt(std::trunc(static_cast<float>(base) * kCountFactor1));
  return ClampToInt(base * kCountFactor2);
}

int EconomyManager::BaseReward(const std::vector<int>& table, int level) {
  if (table.empty()) return 0;
  const int last = static_cast<int>(table.size()) - 1;
  level = std::max(level, 0);
  // From the next-to-last index on the reward is half the extended price.
  return level < last ? table[level] : BasePrice(table, level) / 2;
}

// Lifecycle ---------------------------------------------------------------------------------------

void EconomyManager::Awake() {
  if (!Instance) Instance = this;
  // Read before any level-begin step: the swarm sets itself up from these.
  sg::Prefs& prefs = world().prefs();
  // Each purchase adds one to its counter and one rocket or ten levels to the start, so the
  // start never exceeds what the purchases made (a kill between the two writes leaves it lower).
  // A save beyond that, or beyond what one more purchase keeps inside an int, is brought back.
  constexpr int kMostUpgrades = std::numeric_limits<int>::max() / kLevelStep - 1;
  countUpgrades =
      prefs.GetIntClamped(keys::rocketCountLevelPref.name, keys::rocketCountLevelPref.def, 0, kMostUpgrades);
  levelUpgrades =
      prefs.GetIntClamped(keys::rocketUpgradeLevelPref.name, keys::rocketUpgradeLevelPref.def, 0, kMostUpgrades);
  startCount =
      prefs.GetIntClamped(keys::currentCountPref.name, keys::currentCountPref.def, 1, countUpgrades + 1);
  startLevel = prefs.GetIntClamped(keys::currentLevelPref.name, keys::currentLevelPref.def, 1,
                                         std::max(levelUpgrades * kLevelStep, 1));
}

void EconomyManager::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void EconomyManager::Start() {
  audio_ = AudioManager::instance;
  analytics_ = AnalyticsReporter::Instance;
  haptics_ = VibrationManager::instance;
  SetRewardRange();
  if (!isRocketRun()) {
    SetReward(session ? session->winPower : 0, true);
    return;
  }
  SetUpgradePrice(true);
  SetUpgradePrice(false);
  CheckButtons();
  DisplayInfo();
  Invoke("EndTextSettling", kUpdateTextSeconds);
  if (LevelNumber() == 0) Show(upgradePanel, false);
}

void EconomyManager::Update() {
  if (!isRocketRun() || !swarm) return;
  if (sg::Text* t = swarmLevelText.get()) {
    // Refreshed whenever it differs, not only while the swarm counts up: the frame in which
    // the count-up ends may come after this one, and the tag would keep a fraction.
    float level = swarm->levelSlider ? swarm->levelSlider->value() : static_cast<float>(swarm->rocketLevel);
    // The level is a whole number; while the slider counts up to it the tag shows whole steps
    // (LVL 8, never LVL 8.050389).
    // Written into a buffer of its own, so the check each frame allocates nothing.
    char buf[32];
    auto end = fmt::format_to_n(buf, sizeof buf, "LVL {}", std::lround(level)).out;
    std::string_view shown(buf, static_cast<std::size_t>(end - buf));
    if (t->text != shown) t->SetText(std::string(shown));
  }
}

void EconomyManager::EndTextSettling() { textSettling = false; }

LevelInterface* EconomyManager::Interface() const { return interface ? interface.get() : LevelInterface::Instance.get(); }
int EconomyManager::LevelNumber() const {
  LevelInterface* ui = Interface();
  return ui ? ui->levelNumber : world().prefs().GetInt(keys::levelNoPref.name, keys::levelNoPref.def);
}
int EconomyManager::cash() const {
  LevelInterface* ui = Interface();
  return ui ? ui->cash : world().prefs().GetInt(keys::cashPref.name, keys::cashPref.def);
}
bool EconomyManager::isRocketRun() const { return session && session->isRocketRun; }

// Prices and rewards ------------------------------------------------------------------------------

void EconomyManager::SetRewardRange() {
  maxReward = BaseReward(priceTable, LevelNumber());
  minReward = maxReward / 2;
}

void EconomyManager::SetUpgradePrice(bool isLevelUpgrade) {
  if (isLevelUpgrade) levelCost = BasePrice(priceTable, levelUpgrades);
  else countCost = CountPrice(priceTable, countUpgrades);
}

void EconomyManager::SetReward(float power, bool isBase) {
  if (isBase) {
    currentReward = maxReward;
  } else {
    const float W = session ? session->winPower : 0;
    const float P = session ? session->passPower : 0;
    const float p = power;
    if (p >= W) currentReward = maxReward;
    else if (p <= P) currentReward = minReward;
    else
      currentReward = static_cast<int>((p - P) / (W - P) * static_cast<float>(maxReward - minReward) +
                                       static_cast<float>(minReward));
    const int rockets = swarm ? swarm->rocketObjects() : 0;
    const int each = std::max(1, rockets > 0 ? currentReward / rockets : 0);
    for (auto& t : perRocketRewardTexts) SetText(t, fmt::format("+{}", each));
  }
  SetText(winRewardText, fmt::format("${}", currentReward));
}

void EconomyManager::CheckButtons() {
  const int c = cash();
  const bool level = c >= levelCost, count = c >= countCost;
  Show(levelLockedLook, !level);
  Show(levelUnlockedLook, level);
  Show(countLockedLook, !count);
  Show(countUnlockedLook, count);
}

void EconomyManager::DisplayInfo() {
  SetText(countUpgradeNumberText, std::to_string(countUpgrades + 1));
  SetText(levelUpgradeNumberText, std::to_string(levelUpgrades + 1));
  SetText(countPriceText, std::to_string(countCost));
  SetText(levelPriceText, std::to_string(levelCost));
  if (swarm) SetText(rocketNameText, std::to_string(swarm->rocketLevel));
}

// Purchases ---------------------------------------------------------------------------------------

// Pays a coin purchase, or turns it into the ad offer when the coins do not reach (checked
// first, changed after); false when the purchase goes no further now. Ad purchases are free.
bool EconomyManager::Pay(int cost, const char* source, bool isRv, void (EconomyManager::*offer)()) {
  if (isRv) return true;
  LevelInterface* ui = Interface();
  if (!ui || ui->cash < cost) {
    (this->*offer)();
    return false;
  }
  ui->ReduceCash(cost);
  if (analytics_) analytics_->MoneyTransaction(true, cost, ui->cash, source, kNoShop);
  return true;
}

void EconomyManager::Bought(int& counter, const char* key) {
  ++counter;
  // Saved at once; the start that belongs to the purchase is written later by UpgradeRocketCount
  // or UpgradeRocketLevel, and Awake's limits allow for the gap.
  world().prefs().SetInt(key, counter);
}

void EconomyManager::Cheer() {
  if (audio_) audio_->Play("upgrade");
  if (haptics_) haptics_->VibrateSuccess();
}

void EconomyManager::BuyCountUpgrade(bool isRv) {
  sg::Prefs::Transaction saving(world().prefs());  // the price paid and the upgrade, together
  if (!Pay(countCost, "bombCountUpgrade", isRv, &EconomyManager::OfferCountAd)) return;
  Bought(countUpgrades, keys::rocketCountLevelPref.name);
  SetUpgradePrice(false);
  AddStartRocket(isRv);
  CheckButtons();
  DisplayInfo();
  Cheer();
}

void EconomyManager::BuyLevelUpgrade(bool isRv) {
  sg::Prefs::Transaction saving(world().prefs());  // the price paid and the upgrade, together
  if (!Pay(levelCost, "bombLevelUpgrade", isRv, &EconomyManager::OfferLevelAd)) return;
  Bought(levelUpgrades, keys::rocketUpgradeLevelPref.name);
  SetUpgradePrice(true);
  AddStartLevels(kLevelStep, isRv);
  CheckButtons();
  DisplayInfo();
  if (sg::Button* b = levelButton.get()) {
    // A short lock so that one tap cannot buy twice while the swarm changes model.
    b->interactable = false;
    CancelInvoke("UnlockLevelButton");
    Invoke("UnlockLevelButton", kLevelButtonLockSeconds);
  }
  Cheer();
}

void EconomyManager::UnlockLevelButton() {
  if (sg::Button* b = levelButton.get()) b->interactable = true;
}

// Nothing is requested without the ad component; the grant runs only while this economy lives.
void EconomyManager::OfferAd(const char* placement, void (EconomyManager::*grant)(bool)) {
  AdManager* ads = AdManager::Instance.get();
  if (!ads) return;
  sg::Ref<EconomyManager> self(this);
  ads->ShowRewarded(placement, [self, grant](bool ok) {
    if (EconomyManager* e = self.get()) (e->*grant)(ok);
  });
}

void EconomyManager::OfferCountAd() { OfferAd("RVExtraCount", &EconomyManager::GrantCountAd); }
void EconomyManager::OfferLevelAd() { OfferAd("RVExtraLevel", &EconomyManager::GrantLevelAd); }

void EconomyManager::GrantCountAd(bool isSuccess) {
  if (isSuccess) BuyCountUpgrade(true);
}

void EconomyManager::GrantLevelAd(bool isSuccess) {
  if (isSuccess) BuyLevelUpgrade(true);
}

void EconomyManager::AddStartRocket(bool isRv) {
  ++startCount;
  if (swarm) swarm->BuyRocket();
  world().prefs().SetInt(keys::currentCountPref.name, startCount);
  if (sg::Transform* t = countButtonTransform.get()) Punch(*t, kButtonPunchSeconds, 10, 1);
  if (analytics_) analytics_->UpgradePurchased(false, LevelNumber() + 1, countUpgrades + 1, isRv);
}

void EconomyManager::AddStartLevels(int levels, bool isRv) {
  // The first upgrade counts the starting 1 as 0, so the points go 1, 10, 20, 30, ...
  const int from = startLevel == 1 ? 0 : startLevel;
  startLevel = from + levels;
  if (swarm) swarm->BuyLevels(levels);
  world().prefs().SetInt(keys::currentLevelPref.name, startLevel);
  FlashLevelText();
  if (sg::Transform* t = levelButtonTransform.get()) Punch(*t, kButtonPunchSeconds, 10, 1);
  PunchLevelText();
  if (analytics_) analytics_->UpgradePurchased(true, LevelNumber() + 1, levelUpgrades + 1, isRv);
}

void EconomyManager::ShowRocketName(const std::string& name) {
  FlashLevelText();
  PunchLevelText();
  SetText(rocketNameText, name);
  if (sg::Animator* a = upgradePanelAnimator.get()) a->SetTrigger("Upgrade");
}

void EconomyManager::FlashLevelText() {
  sg::Text* t = swarmLevelText.get();
  if (!t) return;
  sg::Ref<sg::Text> text(t);
  sg::TweenColor(*t, sg::Color(1, 0, 0, 1), kFlashSeconds).OnComplete([text] {
    if (text) sg::TweenColor(*text, sg::Color::white(), kFlashSeconds);
  });
}

void EconomyManager::PunchLevelText() {
  if (sg::Text* t = swarmLevelText.get()) Punch(t->transform(), kTextPunchSeconds, 3, 0.45f);
}

void EconomyManager::Punch(sg::Transform& t, float seconds, int vibrato, float elasticity) {
  sg::Ref<sg::Transform> target(&t);
  sg::Tweens::Of(world()).PunchScale(t, kPunch, seconds, vibrato, elasticity).OnComplete([target] {
    // Puts back a scale of exactly 1, so this suits targets whose resting scale is 1.
    if (target) target->SetLocalScale(sg::Vector3::one());
  });
}

// Paying out --------------------------------------------------------------------------------------

void EconomyManager::PayLevelReward() {
  LevelInterface* ui = Interface();
  if (!ui) return;
  ui->AddCash(static_cast<float>(currentReward));
  if (analytics_) analytics_->MoneyTransaction(false, currentReward, ui->cash, "levelEnd rewards", kNoShop);
}

float EconomyManager::MultiplyReward(float multiplier) {
  const float amount = static_cast<float>(currentReward) * multiplier;
  if (analytics_) analytics_->MoneyTransaction(false, static_cast<int>(amount), cash(), "DynamicRewardedBar", kNoShop);
  sg::Ref<LevelInterface> ui(Interface());
  world().After(kSkipAfterMultiplySeconds, [ui] {
    if (ui) ui->SkipNextLevel();
  }, this);
  return amount;
}

void EconomyManager::PlayCoinBurst(sg::Vector3 position) {
  if (coinBursts.empty()) return;
  if (nextCoinBurst < 0 || nextCoinBurst >= static_cast<int>(coinBursts.size())) nextCoinBurst = 0;
  if (sg::GameObject* burst = coinBursts[nextCoinBurst].get()) {
    // Switching it off and on again restarts its effect where the target broke.
    burst->SetActive(false);
    burst->transform().SetPosition(position);
    burst->SetActive(true);
  }
  nextCoinBurst = (nextCoinBurst + 1) % static_cast<int>(coinBursts.size());
}

SG_REGISTER_COMPONENT(EconomyManager)

}  // namespace game
