/*
 * Works out which day a reward card stands for, shows it as claimed, claimable or locked, and pays
 * its coins or skin. Awake must set the day first, since Start and the later checks compare it
 * with the count of claimed cards. Start then reads back a skin granted earlier and fills in the
 * card. A claim goes from the ad request to GrantReward, which pays, counts the day and last tells
 * the panel. The count lives in the panel, shop or saved progress; the card itself saves just the
 * number of the skin it gave.
 */
#include "shop/daily_card.h"

#include "economy/economy_manager.h"
#include "platform/animator.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/transform.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "services/analytics_reporter.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"
#include "shop/daily_panel.h"
#include "shop/shop_entry.h"
#include "shop/shop_support.h"
#include "shop/plane_shop.h"

namespace game {

void DailyCard::Reflect(sg::TypeBuilder<DailyCard>& r) {
  r.Field("isSkinDay", &DailyCard::isSkinDay);
  r.Field("coins", &DailyCard::coins).Min(0);
  r.Field("shownWhenLocked", &DailyCard::shownWhenLocked);
  r.Field("shownWhenClaimable", &DailyCard::shownWhenClaimable);
  r.Field("shownWhenClaimed", &DailyCard::shownWhenClaimed);
  r.Field("coinPicture", &DailyCard::coinPicture);
  r.Field("coinsText", &DailyCard::coinsText);
  r.Field("fadedCoins", &DailyCard::fadedCoins);
  r.Field("dayText", &DailyCard::dayText);
  r.Field("dayAnimator", &DailyCard::dayAnimator);
  r.Field("header", &DailyCard::header);
  r.Field("lockedColor", &DailyCard::lockedColor);
  r.Field("claimableColor", &DailyCard::claimableColor);
  r.Field("claimedColor", &DailyCard::claimedColor);
  r.Field("skinDayObjects", &DailyCard::skinDayObjects);
  r.Field("skinSprites", &DailyCard::skinSprites);
  r.Field("skinImage", &DailyCard::skinImage);
  r.Field("skinNameText", &DailyCard::skinNameText);
  r.Field("adIcon", &DailyCard::adIcon);
  r.Field("nextCard", &DailyCard::nextCard);
  r.Field("planeShop", &DailyCard::planeShop);
  r.Field("dailyPanel", &DailyCard::dailyPanel);
  r.Method("SetReward", &DailyCard::SetReward);
  r.Method("ShowState", &DailyCard::ShowState);
  r.Method("ClaimWithAd", &DailyCard::ClaimWithAd);
  r.Method("GrantReward", &DailyCard::GrantReward);
}
SG_REGISTER_COMPONENT(DailyCard)

namespace {
void ShowAll(const std::vector<sg::Ref<sg::GameObject>>& list, bool on) {
  for (const auto& go : list) shop::Show(go, on);
}
}  // namespace

// The key is built from the object's name, so renaming a card object in the scene cuts it off from
// the skin it has saved.
std::string DailyCard::savedKey() const { return keys::DailyShopKey(gameObject().name()); }

PlaneShop* DailyCard::shop() const { return planeShop ? planeShop.get() : PlaneShop::Instance.get(); }

DailyPanel* DailyCard::timer() const { return dailyPanel.get(); }

void DailyCard::Awake() {
  sg::Transform* parent = transform().parent();
  // The day follows the order under the parent: the first child, index 0, is day 1. Reordering the
  // cards changes their days.
  day = (parent ? transform().GetSiblingIndex() : 0) + 1;
}

void DailyCard::Start() {
  grantedSkin = world().prefs().GetInt(savedKey(), keys::dailyShopDefault);
  SetReward();
  PlaneShop* s = shop();
  // The panel's count comes first, then the shop's; with neither, no card counts as claimed.
  const int claimed = timer() ? timer()->cardsClaimed() : (s ? s->dailyCardsClaimed : 0);
  if (s && day == claimed + 1) s->nextDailyCard = &gameObject();
}

void DailyCard::SetReward() {
  if (coinsText) coinsText->SetText("$" + std::to_string(coins));
  if (dayText) dayText->SetText("DAY " + std::to_string(day));
  if (!isSkinDay) {
    shop::Show(coinPicture, true);
    return;
  }
  if (coinsText) coinsText->gameObject().SetActive(false);
  ShowAll(skinDayObjects, true);
  PlaneShop* s = shop();
  ShopEntry* drawn = s ? s->DrawDailySkin() : nullptr;
  offeredSkin = drawn;
  // A skin already granted wins over today's draw, so a claimed card keeps its picture. With 3
  // granted and 5 drawn, picture 3 is shown; with neither, the number is -1 and the picture is
  // left alone.
  const int picture = grantedSkin >= 0 ? grantedSkin : (drawn ? drawn->number : -1);
  if (picture < 0) return;
  const auto no = static_cast<std::size_t>(picture);
  if (skinImage && no < skinSprites.size()) skinImage->SetSprite(skinSprites[no]);
  if (skinImage && s && no < s->epicSkinMaterials.size() && s->epicSkinMaterials[no]) skinImage->color = s->epicSkinMaterials[no]->color;
  // The name comes from the drawn entry, so it is set just when that entry is the skin pictured.
  if (skinNameText && drawn && drawn->number == picture) skinNameText->SetText(drawn->itemName);
}

// With 2 cards claimed, days 1 and 2 show as claimed, day 3 as claimable or locked depending on
// the panel, and day 4 onwards as locked.
void DailyCard::ShowState(int claimed) {
  if (day <= claimed) {
    ShowClaimed();
    return;
  }
  if (day == claimed + 1) {
    if (timer() && timer()->claimable == 1) ShowClaimable();
    else ShowLocked();
    // The next card is handed to the shop even while it is still locked.
    if (PlaneShop* s = shop()) s->nextDailyCard = &gameObject();
    return;
  }
  ShowLocked();
}

void DailyCard::ShowClaimed() {
  ShowAll(shownWhenLocked, false);
  ShowAll(shownWhenClaimable, false);
  ShowAll(shownWhenClaimed, true);
  shop::Show(coinPicture, false);
  if (coinsText) coinsText->gameObject().SetActive(false);
  if (dayAnimator) {
    dayAnimator->SetEnabled(false);
    // Switching the animator off does not undo a scale it has applied, so the scale is put back to
    // one.
    dayAnimator->transform().SetLocalScale(sg::Vector3::one());
  }
  if (header) header->color = claimedColor;
  if (isSkinDay) {
    if (!skinDayObjects.empty()) shop::Show(skinDayObjects.front(), false);
  } else {
    shop::Show(fadedCoins, true);
  }
  shop::Show(adIcon, false);
  // The ad icon moves on to the following card. That card's ShowClaimable hides it again, so the
  // order in which the cards are refreshed matters.
  if (nextCard) shop::Show(nextCard->adIcon, true);
}

void DailyCard::ShowClaimable() {
  ShowAll(shownWhenLocked, false);
  ShowAll(shownWhenClaimed, false);
  ShowAll(shownWhenClaimable, true);
  if (dayAnimator) dayAnimator->SetEnabled(true);
  if (header) header->color = claimableColor;
  shop::Show(adIcon, false);
}

void DailyCard::ShowLocked() {
  ShowAll(shownWhenClaimable, false);
  ShowAll(shownWhenClaimed, false);
  ShowAll(shownWhenLocked, true);
  if (header) header->color = lockedColor;
}

void DailyCard::ClaimWithAd() {
  // Nothing is paid here; the reward waits for the callback and its success flag.
  shop::RequestReward("Nextday_dailyrewards", *this, [this](bool ok) { GrantReward(ok); });
}

void DailyCard::GrantReward(bool isSuccess) {
  if (!isSuccess) return;
  sg::Prefs& prefs = world().prefs();
  // The card's reward, the day count and the calendar's clock are saved together.
  sg::Prefs::Transaction saving(prefs);
  PlaneShop* s = shop();
  // The same order as in Start, but without panel or shop the count is read from the saved
  // progress, which countDay then raises by one.
  const int claimed = timer() ? timer()->cardsClaimed() : (s ? s->dailyCardsClaimed : prefs.GetInt(keys::dayNoPref.name, 0));
  // Only the next card can be had: a claimed card (the claim button after the last card)
  // or a later one pays nothing.
  if (day != claimed + 1) {
    sg::log::Info("daily card {} is not the next one to claim ({} claimed); nothing granted", day, claimed);
    return;
  }
  auto countDay = [&] {
    if (s) s->CountDailyCard();
    else prefs.SetInt(keys::dayNoPref.name, claimed + 1);
  };
  // The entry was drawn in SetReward; if there was none, the card pays its coins instead.
  if (isSkinDay && offeredSkin) {
    offeredSkin->Unlock();
    grantedSkin = offeredSkin->number;
    // Start reads this number back, so the card shows the same skin in later sessions.
    prefs.SetInt(savedKey(), grantedSkin);
    countDay();
    if (s) s->OpenDailySkinPanel(offeredSkin->number);
    shop::PlaySound("dailyskin");
  } else {
    // A coin day, or a skin day with no epic skin left to give: its coins.
    LevelInterface* ui = LevelInterface::Instance.get();
    // The balance is read before AddCash, so the report gets the total after the payout: 200 held
    // and 50 paid gives 250.
    const int cash = ui ? ui->cash : 0;
    if (AnalyticsReporter* analytics = AnalyticsReporter::Instance.get())
      analytics->MoneyTransaction(false, coins, coins + cash, "DailyRewards", "NO SHOP");
    // The coins and the day are written together at the claim; the flight only shows the
    // coins landing, so closing the game during it loses nothing.
    if (ui) ui->AddCash(static_cast<float>(coins));
    countDay();
    // Runs after AddCash, so the buttons are checked against the new balance.
    if (EconomyManager* economy = EconomyManager::Instance.get()) economy->CheckButtons();
    const sg::Vector3 at = transform().position();
    if (s) s->FlyPayout(at.x, at.y, static_cast<float>(coins), true);
    shop::PlaySound("cash");
  }
  // Reached only after a payout, and while the transaction is still open, so what the panel saves
  // here joins the same write.
  if (DailyPanel* t = timer()) t->Claimed();
}

}  // namespace game
