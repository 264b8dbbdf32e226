/*
 * Runs the wall-clock wait between two daily cards and decides when the next one can be claimed.
 * Update redraws the countdown and tests the wait while claimable is not 1; once it is 1, Update
 * does nothing until Claimed() sets it back to 0. The wait restarts when a card becomes claimable,
 * not when it is claimed, so hours a card sits unclaimed already count towards the next one.
 * claimable and waitStartTicks are written to the store whenever they change here, and Awake and
 * Start read them back.
 */
#include "shop/daily_panel.h"

#include <charconv>

#include <fmt/format.h>

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/wall_clock.h"
#include "platform/world.h"
#include "session/prefs_keys.h"
#include "shop/daily_card.h"
#include "shop/shop_support.h"
#include "shop/plane_shop.h"

namespace game {

void DailyPanel::Reflect(sg::TypeBuilder<DailyPanel>& r) {
  r.Field("countdownText", &DailyPanel::countdownText);
  r.Field("claimButton", &DailyPanel::claimButton);
  r.Field("backButton", &DailyPanel::backButton);
  r.Field("cards", &DailyPanel::cards);
  r.Field("planeShop", &DailyPanel::planeShop);
  r.Field("waitMs", &DailyPanel::waitMs).Min(0);
  r.Field("allCollectedText", &DailyPanel::allCollectedText);
  r.Method("ShowCards", &DailyPanel::ShowCards);
  r.Method("RestartWait", &DailyPanel::RestartWait);
  r.Method("SetClaimable", &DailyPanel::SetClaimable);
  r.Method("Close", &DailyPanel::Close);
}
SG_REGISTER_COMPONENT(DailyPanel)

namespace {
constexpr std::uint64_t kTicksPerMs = 10'000;
}  // namespace

// With a length of 86,400,000 ms and 36,000,000,000 ticks gone, elapsedMs is 3,600,000 and 82,800
// seconds are left. The result goes below 0 once the wait is over.
float DailyPanel::Remaining(std::uint64_t now, std::uint64_t from, float lengthMs) {
  const std::uint64_t elapsedMs = (now - from) / kTicksPerMs;  // wraps when the clock went back
  return (lengthMs - static_cast<float>(elapsedMs)) / 1000.0f;
}

std::string DailyPanel::FormatRemaining(float seconds) {
  // The negated test catches NaN as well as zero and negative values, so the cast below gets a
  // usable number. 3599.6 is cut to 3599 and reads "0h 59m 59s".
  if (!(seconds > 0)) seconds = 0;
  // Whole seconds first: rounding the seconds alone showed "59m 60s".
  const long total = static_cast<long>(seconds);
  return fmt::format("{}h {:02}m {:02}s", total / 3600, total % 3600 / 60, total % 60);
}

int DailyPanel::cardsClaimed() const {
  int n = planeShop ? planeShop->dailyCardsClaimed : world().prefs().GetInt(keys::dayNoPref.name, keys::dayNoPref.def);
  return n < 0 ? 0 : n;
}

// An empty card list does not count as all claimed; without that test 0 >= 0 would end the
// calendar at once.
bool DailyPanel::allClaimed() const { return !cards.empty() && cardsClaimed() >= static_cast<int>(cards.size()); }

void DailyPanel::Awake() {
  claimable = world().prefs().GetInt(keys::isDailyLockTimerPref.name, keys::isDailyLockTimerPref.def);
}

void DailyPanel::Start() {
  sg::Prefs& prefs = world().prefs();
  bool read = false;
  if (prefs.HasKey(keys::LastTimeClicked)) {
    const std::string saved = prefs.GetString(keys::LastTimeClicked);
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(saved.data(), saved.data() + saved.size(), v);
    // The whole text must be a number: "123abc" parses as 123 but stops early, so it is refused
    // and the wait restarts.
    read = ec == std::errc() && end == saved.data() + saved.size() && !saved.empty();
    if (read) waitStartTicks = v;
    else sg::log::Warn("\"{}\" holds \"{}\", not a count of ticks; the wait starts again now", keys::LastTimeClicked, saved);
  }
  if (!read) RestartWait();
  ShowCards();
  // A card left claimable in an earlier run is claimable now: its button shows at once.
  const bool claimable = this->claimable == 1 && !allClaimed();
  shop::Show(claimButton, claimable);
  shop::Show(backButton, !claimable);
  if (countdownText && claimable) countdownText->gameObject().SetActive(false);
}

void DailyPanel::Update() {
  if (claimable == 1) return;
  ShowCountdown();
  MakeClaimableWhenDue();
}

void DailyPanel::ShowCountdown() {
  remainingSeconds = Remaining(sg::WallTicks(world()), waitStartTicks, waitMs);
  if (!countdownText) return;
  countdownText->SetText(allClaimed() ? allCollectedText : FormatRemaining(remainingSeconds));
}

void DailyPanel::ShowCards() {
  const int claimed = cardsClaimed();
  for (const auto& card : cards)
    if (card) card->ShowState(claimed);
}

bool DailyPanel::MakeClaimableWhenDue() {
  if (claimable == 1) return false;
  // After the last card there is none to wait for: the panel says so and claims nothing.
  if (allClaimed()) {
    shop::Show(claimButton, false);
    shop::Show(backButton, true);
    return false;
  }
  remainingSeconds = Remaining(sg::WallTicks(world()), waitStartTicks, waitMs);
  // The first card needs no wait: with 0 cards claimed it becomes claimable at once, whatever time
  // is left.
  if (remainingSeconds > 0 && cardsClaimed() != 0) return false;
  shop::Show(claimButton, true);
  shop::Show(backButton, false);
  sg::Prefs::Transaction saving(world().prefs());  // claimable, and the next wait begins
  // Set before ShowCards so that the cards are drawn with the panel already claimable.
  SetClaimable(1);
  RestartWait();
  ShowCards();
  if (countdownText) countdownText->gameObject().SetActive(false);
  return true;
}

void DailyPanel::RestartWait() {
  waitStartTicks = sg::WallTicks(world());
  world().prefs().SetString(keys::LastTimeClicked, std::to_string(waitStartTicks));
}

void DailyPanel::SetClaimable(int value) {
  claimable = value;
  world().prefs().SetInt(keys::isDailyLockTimerPref.name, value);
}

void DailyPanel::Claimed() {
  // The caller must have counted the claimed day already, because ShowCards draws from
  // cardsClaimed(). The wait is left running, so a card claimed 5 hours after it came due leaves
  // 19 hours of a day's wait.
  SetClaimable(0);
  ShowCards();
  // The claim button would otherwise stay up and hand out the next card at once.
  shop::Show(claimButton, false);
  shop::Show(backButton, true);
  if (countdownText) {
    countdownText->gameObject().SetActive(true);
    // Refreshes the text now, since it was not updated while claimable was 1.
    ShowCountdown();
  }
}

void DailyPanel::Close() {
  gameObject().SetActive(false);
  if (PlaneShop* s = planeShop ? planeShop.get() : PlaneShop::Instance.get()) s->MovePlane();
}

}  // namespace game
