/*
 * Draws one calendar card and pays out its reward. Awake fixes the day number from the card's
 * place among its siblings, Start loads the skin it granted earlier and fills in the reward, and
 * the timer then calls SetState whenever the claimed count or the claimable flag changes.
 * GrantReward is where a claim ends up: it checks that this card is next, pays a skin or coins,
 * counts the day and finally tells the timer, which redraws the cards. The shop and the timer may
 * both be absent, so each use tests for null.
 */
#include "shop/daily_reward.h"

#include "economy/economy_manager.h"
#include "platform/animator.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/transform.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "services/plugin_script.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"
#include "shop/daily_timer.h"
#include "shop/shop_items.h"
#include "shop/shop_support.h"
#include "shop/shopmanager.h"

namespace game {

void DailyReward::Reflect(sg::TypeBuilder<DailyReward>& r) {
  r.Field("isSpecial", &DailyReward::isSpecial);
  r.Field("money", &DailyReward::money).Min(0);
  r.Field("_activeOnUnavailable", &DailyReward::_activeOnUnavailable);
  r.Field("_activeOnAvailable", &DailyReward::_activeOnAvailable);
  r.Field("_activeOnClaimed", &DailyReward::_activeOnClaimed);
  r.Field("moneyObj", &DailyReward::moneyObj);
  r.Field("moneyText", &DailyReward::moneyText);
  r.Field("moneyTransparent", &DailyReward::moneyTransparent);
  r.Field("_dayText", &DailyReward::_dayText);
  r.Field("dayAnim", &DailyReward::dayAnim);
  r.Field("headerObj", &DailyReward::headerObj);
  r.Field("DeactiveColor", &DailyReward::DeactiveColor);
  r.Field("ActiveColor", &DailyReward::ActiveColor);
  r.Field("ClaimedColor", &DailyReward::ClaimedColor);
  r.Field("specialObj", &DailyReward::specialObj);
  r.Field("skins", &DailyReward::skins);
  r.Field("specialImage", &DailyReward::specialImage);
  r.Field("skinNameText", &DailyReward::skinNameText);
  r.Field("AdsIcon", &DailyReward::AdsIcon);
  r.Field("NextDr", &DailyReward::NextDr);
  r.Field("sM", &DailyReward::sM);
  r.Field("dT", &DailyReward::dT);
  r.Method("SetReward", &DailyReward::SetReward);
  r.Method("SetState", &DailyReward::SetState);
  r.Method("RvGrandReward", &DailyReward::RvGrandReward);
  r.Method("GrantReward", &DailyReward::GrantReward);
}
SG_REGISTER_COMPONENT(DailyReward)

namespace {
void ShowAll(const std::vector<sg::Ref<sg::GameObject>>& list, bool on) {
  for (const auto& go : list) shop::Show(go, on);
}
}  // namespace

// The key is derived from the game object's name, so renaming a card's object can cut it off from
// the skin it saved.
std::string DailyReward::savedKey() const { return keys::DailyShopKey(gameObject().name()); }

shopmanager* DailyReward::shop() const { return sM ? sM.get() : shopmanager::Instance.get(); }

DailyTimer* DailyReward::timer() const { return dT.get(); }

void DailyReward::Awake() {
  sg::Transform* parent = transform().parent();
  // The order in the hierarchy decides the day: the card at sibling index 2 is day 3, and a new
  // sibling placed before it moves it to day 4. A card with no parent is day 1.
  dayNo = (parent ? transform().GetSiblingIndex() : 0) + 1;
}

void DailyReward::Start() {
  // Loaded before SetReward, which prefers the skin already granted over a newly offered one.
  savedDailyShopPref = world().prefs().GetInt(savedKey(), keys::dailyShopDefault);
  SetReward();
  shopmanager* s = shop();
  const int claimed = timer() ? timer()->cardsClaimed() : (s ? s->dayNoPref : 0);
  if (s && dayNo == claimed + 1) s->dR = &gameObject();
}

void DailyReward::SetReward() {
  if (moneyText) moneyText->SetText("$" + std::to_string(money));
  if (_dayText) _dayText->SetText("DAY " + std::to_string(dayNo));
  if (!isSpecial) {
    shop::Show(moneyObj, true);
    return;
  }
  if (moneyText) moneyText->gameObject().SetActive(false);
  ShowAll(specialObj, true);
  shopmanager* s = shop();
  shopItems* drawn = s ? s->AssignDailySkin() : nullptr;
  sI = drawn;
  // A granted skin keeps its picture after the claim; before that the offered skin is shown. -1
  // means there is neither, and the picture and name stay as they are.
  const int picture = savedDailyShopPref >= 0 ? savedDailyShopPref : (drawn ? drawn->sI : -1);
  if (picture < 0) return;
  const auto no = static_cast<std::size_t>(picture);
  if (specialImage && no < skins.size()) specialImage->SetSprite(skins[no]);
  // The sprite list and the material list are bounds-checked separately, as nothing here makes
  // them equally long.
  if (specialImage && s && no < s->jetEpicMat.size() && s->jetEpicMat[no]) specialImage->color = s->jetEpicMat[no]->color;
  // The name comes from the offered skin, so it is written only when that is also the skin in the
  // picture.
  if (skinNameText && drawn && drawn->sI == picture) skinNameText->SetText(drawn->itemName);
}

// With 2 cards claimed, days 1 and 2 are completed, day 3 is active or locked depending on the
// timer's flag, and day 4 onwards is locked. The timer must therefore set its flag before it calls
// this. With no timer the next card stays locked.
void DailyReward::SetState(int dayno) {
  if (dayNo <= dayno) {
    Completed();
    return;
  }
  if (dayNo == dayno + 1) {
    if (timer() && timer()->isDailyLockTimerPref == 1) Active();
    else Locked();
    if (shopmanager* s = shop()) s->dR = &gameObject();
    return;
  }
  Locked();
}

void DailyReward::Completed() {
  ShowAll(_activeOnUnavailable, false);
  ShowAll(_activeOnAvailable, false);
  ShowAll(_activeOnClaimed, true);
  shop::Show(moneyObj, false);
  if (moneyText) moneyText->gameObject().SetActive(false);
  if (dayAnim) {
    dayAnim->SetEnabled(false);
    // Stopping the animator can leave the card at whatever scale it had reached, so the scale is
    // put back to one.
    dayAnim->transform().SetLocalScale(sg::Vector3::one());
  }
  if (headerObj) headerObj->color = ClaimedColor;
  if (isSpecial) {
    if (!specialObj.empty()) shop::Show(specialObj.front(), false);
  } else {
    shop::Show(moneyTransparent, true);
  }
  shop::Show(AdsIcon, false);
  // The ad icon moves along the chain: with 2 claimed, card 1 shows card 2's icon, card 2 hides it
  // and shows card 3's, and card 3 hides it again if active or keeps it if locked. This relies on
  // the timer's list being in day order.
  if (NextDr) shop::Show(NextDr->AdsIcon, true);
}

void DailyReward::Active() {
  ShowAll(_activeOnUnavailable, false);
  ShowAll(_activeOnClaimed, false);
  ShowAll(_activeOnAvailable, true);
  if (dayAnim) dayAnim->SetEnabled(true);
  if (headerObj) headerObj->color = ActiveColor;
  shop::Show(AdsIcon, false);
}

// Leaves AdsIcon alone, because the card before may just have switched it on.
void DailyReward::Locked() {
  ShowAll(_activeOnAvailable, false);
  ShowAll(_activeOnClaimed, false);
  ShowAll(_activeOnUnavailable, true);
  if (headerObj) headerObj->color = DeactiveColor;
}

void DailyReward::RvGrandReward() {
  // Nothing is paid here; GrantReward gets the ad's result and checks again that the card is still
  // the next one.
  shop::RequestReward("Nextday_dailyrewards", *this, [this](bool ok) { GrantReward(ok); });
}

void DailyReward::GrantReward(bool isSuccess) {
  if (!isSuccess) return;
  sg::Prefs& prefs = world().prefs();
  // The card's reward, the day count and the calendar's clock are saved together.
  sg::Prefs::Transaction saving(prefs);
  shopmanager* s = shop();
  const int claimed = timer() ? timer()->cardsClaimed() : (s ? s->dayNoPref : prefs.GetInt(keys::dayNoPref.name, 0));
  // Only the next card can be had: a claimed card (the claim button after the last card)
  // or a later one pays nothing.
  if (dayNo != claimed + 1) {
    sg::log::Info("daily card {} is not the next one to claim ({} claimed); nothing granted", dayNo, claimed);
    return;
  }
  // The day must be counted before the timer's Claimed() at the end, which redraws the cards from
  // the new count.
  auto countDay = [&] {
    if (s) s->DayComplete();
    else prefs.SetInt(keys::dayNoPref.name, claimed + 1);
  };
  if (isSpecial && sI) {
    sI->Unlock();
    savedDailyShopPref = sI->sI;
    // Start reads this back in later runs, so the card goes on showing the skin it gave.
    prefs.SetInt(savedKey(), savedDailyShopPref);
    countDay();
    if (s) s->OpenDailyUnlockPanel(sI->sI);
    shop::PlaySound("dailyskin");
  } else {
    // A coin day, or a skin day with no epic skin left to give: its coins.
    IngameUI* ui = IngameUI::Instance.get();
    // Read before AddCash, so that money + cash is the balance after the claim: 500 coins on top
    // of 2000 are reported as 2500.
    const int cash = ui ? ui->cashPref : 0;
    if (pluginScript* ps = pluginScript::Instance.get()) ps->MoneyTransaction(false, money, money + cash, "DailyRewards", "NO SHOP");
    // The coins and the day are written together at the claim; the flight only shows the
    // coins landing, so closing the game during it loses nothing.
    if (ui) ui->AddCash(static_cast<float>(money));
    countDay();
    if (EconomyManager* eco = EconomyManager::Instance.get()) eco->CheckButtons();
    const sg::Vector3 at = transform().position();
    if (s) s->PlayCashPart(at.x, at.y, static_cast<float>(money), true);
    shop::PlaySound("cash");
  }
  if (DailyTimer* t = timer()) t->Claimed();
}

}  // namespace game
