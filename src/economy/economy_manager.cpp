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
#include "rocketrun/newrocket_contrlr.h"
#include "services/admanager.h"
#include "services/audio_manager.h"
#include "services/plugin_script.h"
#include "services/vibration_manager.h"
#include "session/gamemanager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"

namespace game {

namespace {

constexpr const char* kNoShop = "NO SHOP";
constexpr float kFlashSeconds = 0.25f;
constexpr float kTextPunchSeconds = 0.5f, kButtonPunchSeconds = 0.25f;
const sg::Vector3 kPunch(0.2f, 0.2f, 0.2f);

// Prices and rewards stay inside the integer balance however far a player gets.
int ClampToInt(double v) {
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
  r.Field("ListCountPrice", &EconomyManager::ListCountPrice).Required();
  r.Field("UI", &EconomyManager::UI);
  r.Field("rC", &EconomyManager::rC);
  r.Field("gM", &EconomyManager::gM);
  r.Field("upgradeParent", &EconomyManager::upgradeParent);
  r.Field("rocketlevelText", &EconomyManager::rocketlevelText);
  r.Field("levelLockObj", &EconomyManager::levelLockObj);
  r.Field("levelUnLockObj", &EconomyManager::levelUnLockObj);
  r.Field("LevelButtonObj", &EconomyManager::LevelButtonObj);
  r.Field("levelButton", &EconomyManager::levelButton);
  r.Field("DisplayLevelPrice", &EconomyManager::DisplayLevelPrice);
  r.Field("rocketCountText", &EconomyManager::rocketCountText);
  r.Field("CountLockObj", &EconomyManager::CountLockObj);
  r.Field("CountUnLockObj", &EconomyManager::CountUnLockObj);
  r.Field("CountButtonObj", &EconomyManager::CountButtonObj);
  r.Field("DisplayCountPrice", &EconomyManager::DisplayCountPrice);
  r.Field("DisplayLevelNoText", &EconomyManager::DisplayLevelNoText);
  r.Field("DisplayRocketnameText", &EconomyManager::DisplayRocketnameText);
  r.Field("upgradeUIAnim", &EconomyManager::upgradeUIAnim);
  r.Field("rewardWinUIText", &EconomyManager::rewardWinUIText);
  r.Field("moneyrewardText", &EconomyManager::moneyrewardText);
  r.Field("moneyObj", &EconomyManager::moneyObj);
  // Run-time values, registered so that the swarm (which reads its starting count and level
  // by these names) and the state dump can see them; scenes leave them alone.
  r.Field("minReward", &EconomyManager::minReward);
  r.Field("maxReward", &EconomyManager::maxReward);
  r.Field("CurrentReward", &EconomyManager::CurrentReward);
  r.Field("CountCost", &EconomyManager::CountCost);
  r.Field("UpgradeCost", &EconomyManager::UpgradeCost);
  r.Field("rocketCountLevelPref", &EconomyManager::rocketCountLevelPref);
  r.Field("rocketUpgradeLevelPref", &EconomyManager::rocketUpgradeLevelPref);
  r.Field("currentCountPref", &EconomyManager::currentCountPref);
  r.Field("currentLevelPref", &EconomyManager::currentLevelPref);
  r.Field("Updatetext", &EconomyManager::Updatetext);
  r.Field("moneyObjNo", &EconomyManager::moneyObjNo);

  r.Method("SetEconomy", &EconomyManager::SetEconomy);
  r.Method("SetButtonPrice", &EconomyManager::SetButtonPrice);
  r.Method("CheckButtons", &EconomyManager::CheckButtons);
  r.Method("DisplayInfo", &EconomyManager::DisplayInfo);
  r.Method("BuyUpgradeCount", &EconomyManager::BuyUpgradeCount);
  r.Method("BuyUpgradeLevel", &EconomyManager::BuyUpgradeLevel);
  r.Method("RvCount", &EconomyManager::RvCount);
  r.Method("RvLevel", &EconomyManager::RvLevel);
  r.Method("GrantCountRV", &EconomyManager::GrantCountRV);
  r.Method("GrantLevelRV", &EconomyManager::GrantLevelRV);
  r.Method("UpgradeRocketCount", &EconomyManager::UpgradeRocketCount);
  r.Method("UpdateDisplayText", &EconomyManager::UpdateDisplayText);
  r.Method("UnlockLevelButton", &EconomyManager::UnlockLevelButton);
  r.Method("UpdateTextStart", &EconomyManager::UpdateTextStart);
  r.Method("AddNormalReward", &EconomyManager::AddNormalReward);

  r.Validate([](EconomyManager& e, sg::Validator& v) {
    if (e.ListCountPrice.empty()) v.Error("ListCountPrice", "needs at least one price");
    for (std::size_t i = 0; i < e.ListCountPrice.size(); ++i)
      if (e.ListCountPrice[i] < 0) v.Error("ListCountPrice", fmt::format("price {} is negative", i));
  });
}

// Price table ------------------------------------------------------------------------------------

int EconomyManager::BasePrice(const std::vector<int>& table, int n) {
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

int EconomyManager::BaseReward(const std::vector<int>& table, int levelNo) {
  if (table.empty()) return 0;
  const int last = static_cast<int>(table.size()) - 1;
  levelNo = std::max(levelNo, 0);
  // From the next-to-last index on the reward is half the extended price.
  return levelNo < last ? table[levelNo] : BasePrice(table, levelNo) / 2;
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
  rocketCountLevelPref =
      prefs.GetIntClamped(keys::rocketCountLevelPref.name, keys::rocketCountLevelPref.def, 0, kMostUpgrades);
  rocketUpgradeLevelPref =
      prefs.GetIntClamped(keys::rocketUpgradeLevelPref.name, keys::rocketUpgradeLevelPref.def, 0, kMostUpgrades);
  currentCountPref =
      prefs.GetIntClamped(keys::currentCountPref.name, keys::currentCountPref.def, 1, rocketCountLevelPref + 1);
  currentLevelPref = prefs.GetIntClamped(keys::currentLevelPref.name, keys::currentLevelPref.def, 1,
                                         std::max(rocketUpgradeLevelPref * kLevelStep, 1));
}

void EconomyManager::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void EconomyManager::Start() {
  aM = AudioManager::instance;
  pS = pluginScript::Instance;
  vM = VibrationManager::instance;
  SetEconomy();
  if (!isRocketRun()) {
    SetReward(gM ? gM->WinPowerNo : 0, true);
    return;
  }
  SetButtonPrice(true);
  SetButtonPrice(false);
  CheckButtons();
  DisplayInfo();
  Invoke("UpdateTextStart", kUpdateTextSeconds);
  if (levelNo() == 0) Show(upgradeParent, false);
}

void EconomyManager::Update() {
  if (!isRocketRun() || !rC) return;
  if (sg::Text* t = DisplayLevelNoText.get()) {
    // Refreshed whenever it differs, not only while the swarm counts up: the frame in which
    // the count-up ends may come after this one, and the tag would keep a fraction.
    float level = rC->levelIndiSlider ? rC->levelIndiSlider->value() : static_cast<float>(rC->currentLevel);
    // The level is a whole number; while the slider counts up to it the tag shows whole steps
    // (LVL 8, never LVL 8.050389).
    // Written into a buffer of its own, so the check each frame allocates nothing.
    char buf[32];
    auto end = fmt::format_to_n(buf, sizeof buf, "LVL {}", std::lround(level)).out;
    std::string_view shown(buf, static_cast<std::size_t>(end - buf));
    if (t->text != shown) t->SetText(std::string(shown));
  }
}

void EconomyManager::UpdateTextStart() { Updatetext = false; }

IngameUI* EconomyManager::Ui() const { return UI ? UI.get() : IngameUI::Instance.get(); }
int EconomyManager::levelNo() const {
  IngameUI* ui = Ui();
  return ui ? ui->levelNoPref : world().prefs().GetInt(keys::levelNoPref.name, keys::levelNoPref.def);
}
int EconomyManager::cash() const {
  IngameUI* ui = Ui();
  return ui ? ui->cashPref : world().prefs().GetInt(keys::cashPref.name, keys::cashPref.def);
}
bool EconomyManager::isRocketRun() const { return gM && gM->isRocketGame; }

// Prices and rewards ------------------------------------------------------------------------------

void EconomyManager::SetEconomy() {
  maxReward = BaseReward(ListCountPrice, levelNo());
  minReward = maxReward / 2;
}

void EconomyManager::SetButtonPrice(bool isUpgrade) {
  if (isUpgrade) UpgradeCost = BasePrice(ListCountPrice, rocketUpgradeLevelPref);
  else CountCost = CountPrice(ListCountPrice, rocketCountLevelPref);
}

void EconomyManager::SetReward(float currentpower, bool isbase) {
  if (isbase) {
    CurrentReward = maxReward;
  } else {
    const float W = gM ? gM->WinPowerNo : 0;
    const float P = gM ? gM->passPowerNo : 0;
    const float p = currentpower;
    if (p >= W) CurrentReward = maxReward;
    else if (p <= P) CurrentReward = minReward;
    else
      CurrentReward = static_cast<int>((p - P) / (W - P) * static_cast<float>(maxReward - minReward) +
                                       static_cast<float>(minReward));
    const int rockets = rC ? rC->rocketObjects() : 0;
    const int each = std::max(1, rockets > 0 ? CurrentReward / rockets : 0);
    for (auto& t : moneyrewardText) SetText(t, fmt::format("+{}", each));
  }
  SetText(rewardWinUIText, fmt::format("${}", CurrentReward));
}

void EconomyManager::CheckButtons() {
  const int c = cash();
  const bool level = c >= UpgradeCost, count = c >= CountCost;
  Show(levelLockObj, !level);
  Show(levelUnLockObj, level);
  Show(CountLockObj, !count);
  Show(CountUnLockObj, count);
}

void EconomyManager::DisplayInfo() {
  SetText(rocketCountText, std::to_string(rocketCountLevelPref + 1));
  SetText(rocketlevelText, std::to_string(rocketUpgradeLevelPref + 1));
  SetText(DisplayCountPrice, std::to_string(CountCost));
  SetText(DisplayLevelPrice, std::to_string(UpgradeCost));
  if (rC) SetText(DisplayRocketnameText, std::to_string(rC->currentLevel));
}

// Purchases ---------------------------------------------------------------------------------------

// Pays a coin purchase, or turns it into the ad offer when the coins do not reach (checked
// first, changed after); false when the purchase goes no further now. Ad purchases are free.
bool EconomyManager::Pay(int cost, const char* source, bool isRv, void (EconomyManager::*offer)()) {
  if (isRv) return true;
  IngameUI* ui = Ui();
  if (!ui || ui->cashPref < cost) {
    (this->*offer)();
    return false;
  }
  ui->ReduceCash(cost);
  if (pS) pS->MoneyTransaction(true, cost, ui->cashPref, source, kNoShop);
  return true;
}

void EconomyManager::Bought(int& counter, const char* key) {
  ++counter;
  world().prefs().SetInt(key, counter);
}

void EconomyManager::Cheer() {
  if (aM) aM->Play("upgrade");
  if (vM) vM->VibrateSuccess();
}

void EconomyManager::BuyUpgradeCount(bool isRv) {
  sg::Prefs::Transaction saving(world().prefs());  // the price paid and the upgrade, together
  if (!Pay(CountCost, "bombCountUpgrade", isRv, &EconomyManager::RvCount)) return;
  Bought(rocketCountLevelPref, keys::rocketCountLevelPref.name);
  SetButtonPrice(false);
  UpgradeRocketCount(isRv);
  CheckButtons();
  DisplayInfo();
  Cheer();
}

void EconomyManager::BuyUpgradeLevel(bool isRv) {
  sg::Prefs::Transaction saving(world().prefs());  // the price paid and the upgrade, together
  if (!Pay(UpgradeCost, "bombLevelUpgrade", isRv, &EconomyManager::RvLevel)) return;
  Bought(rocketUpgradeLevelPref, keys::rocketUpgradeLevelPref.name);
  SetButtonPrice(true);
  UpgradeRocketLevel(kLevelStep, isRv);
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
  admanager* ads = admanager::Instance.get();
  if (!ads) return;
  sg::Ref<EconomyManager> self(this);
  ads->OnRewardButtonClicked(placement, [self, grant](bool ok) {
    if (EconomyManager* e = self.get()) (e->*grant)(ok);
  });
}

void EconomyManager::RvCount() { OfferAd("RVExtraCount", &EconomyManager::GrantCountRV); }
void EconomyManager::RvLevel() { OfferAd("RVExtraLevel", &EconomyManager::GrantLevelRV); }

void EconomyManager::GrantCountRV(bool isSuccess) {
  if (isSuccess) BuyUpgradeCount(true);
}

void EconomyManager::GrantLevelRV(bool isSuccess) {
  if (isSuccess) BuyUpgradeLevel(true);
}

void EconomyManager::UpgradeRocketCount(bool isRv) {
  ++currentCountPref;
  if (rC) rC->UpdateRocketCount();
  world().prefs().SetInt(keys::currentCountPref.name, currentCountPref);
  if (sg::Transform* t = CountButtonObj.get()) Punch(*t, kButtonPunchSeconds, 10, 1);
  if (pS) pS->UpgradePurchased(false, levelNo() + 1, rocketCountLevelPref + 1, isRv);
}

void EconomyManager::UpgradeRocketLevel(int Val, bool isRv) {
  // The first upgrade counts the starting 1 as 0, so the points go 1, 10, 20, 30, ...
  const int from = currentLevelPref == 1 ? 0 : currentLevelPref;
  currentLevelPref = from + Val;
  if (rC) rC->UpdateRocketLevel(Val);
  world().prefs().SetInt(keys::currentLevelPref.name, currentLevelPref);
  FlashLevelText();
  if (sg::Transform* t = LevelButtonObj.get()) Punch(*t, kButtonPunchSeconds, 10, 1);
  PunchLevelText();
  if (pS) pS->UpgradePurchased(true, levelNo() + 1, rocketUpgradeLevelPref + 1, isRv);
}

void EconomyManager::UpdateDisplayText(const std::string& RocketName) {
  FlashLevelText();
  PunchLevelText();
  SetText(DisplayRocketnameText, RocketName);
  if (sg::Animator* a = upgradeUIAnim.get()) a->SetTrigger("Upgrade");
}

void EconomyManager::FlashLevelText() {
  sg::Text* t = DisplayLevelNoText.get();
  if (!t) return;
  sg::Ref<sg::Text> text(t);
  sg::TweenColor(*t, sg::Color(1, 0, 0, 1), kFlashSeconds).OnComplete([text] {
    if (text) sg::TweenColor(*text, sg::Color::white(), kFlashSeconds);
  });
}

void EconomyManager::PunchLevelText() {
  if (sg::Text* t = DisplayLevelNoText.get()) Punch(t->transform(), kTextPunchSeconds, 3, 0.45f);
}

void EconomyManager::Punch(sg::Transform& t, float seconds, int vibrato, float elasticity) {
  sg::Ref<sg::Transform> target(&t);
  sg::Tweens::Of(world()).PunchScale(t, kPunch, seconds, vibrato, elasticity).OnComplete([target] {
    if (target) target->SetLocalScale(sg::Vector3::one());
  });
}

// Paying out --------------------------------------------------------------------------------------

void EconomyManager::AddNormalReward() {
  IngameUI* ui = Ui();
  if (!ui) return;
  ui->AddCash(static_cast<float>(CurrentReward));
  if (pS) pS->MoneyTransaction(false, CurrentReward, ui->cashPref, "levelEnd rewards", kNoShop);
}

float EconomyManager::AddReward(float Val) {
  const float amount = static_cast<float>(CurrentReward) * Val;
  if (pS) pS->MoneyTransaction(false, static_cast<int>(amount), cash(), "DynamicRewardedBar", kNoShop);
  sg::Ref<IngameUI> ui(Ui());
  world().After(kSkipAfterMultiplySeconds, [ui] {
    if (ui) ui->SkipNextLevel();
  }, this);
  return amount;
}

void EconomyManager::PlayMoneyParticle(sg::Vector3 Pos) {
  if (moneyObj.empty()) return;
  if (moneyObjNo < 0 || moneyObjNo >= static_cast<int>(moneyObj.size())) moneyObjNo = 0;
  if (sg::GameObject* fx = moneyObj[moneyObjNo].get()) {
    // Switching it off and on again restarts its effect where the target broke.
    fx->SetActive(false);
    fx->transform().SetPosition(Pos);
    fx->SetActive(true);
  }
  moneyObjNo = (moneyObjNo + 1) % static_cast<int>(moneyObj.size());
}

SG_REGISTER_COMPONENT(EconomyManager)

}  // namespace game
