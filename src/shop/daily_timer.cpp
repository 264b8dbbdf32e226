/*
 * Holds the clock of the daily calendar and the flag that says a card may be claimed. Start
 * restores the moment the wait began, and Update then refreshes the countdown and calls Ready
 * until the wait is over. Ready raises the flag, begins the following wait in the same step and
 * swaps the back button for the claim button; Claimed lowers the flag and swaps them back. The
 * cards read the flag and the claimed count from here, so both must be up to date before
 * UpdateDays runs.
 */
#include "shop/daily_timer.h"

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
#include "shop/daily_reward.h"
#include "shop/shop_support.h"
#include "shop/shopmanager.h"

namespace game {

void DailyTimer::Reflect(sg::TypeBuilder<DailyTimer>& r) {
  r.Field("Time", &DailyTimer::Time);
  r.Field("CliamButton", &DailyTimer::CliamButton);
  r.Field("BackButton", &DailyTimer::BackButton);
  r.Field("dR", &DailyTimer::dR);
  r.Field("sM", &DailyTimer::sM);
  r.Field("msToWait", &DailyTimer::msToWait).Min(0);
  r.Field("allCollectedText", &DailyTimer::allCollectedText);
  r.Method("UpdateDays", &DailyTimer::UpdateDays);
  r.Method("ResetTimer", &DailyTimer::ResetTimer);
  r.Method("SavePref", &DailyTimer::SavePref);
  r.Method("Close", &DailyTimer::Close);
}
SG_REGISTER_COMPONENT(DailyTimer)

namespace {
constexpr std::uint64_t kTicksPerMs = 10'000;
}  // namespace

float DailyTimer::Remaining(std::uint64_t now, std::uint64_t from, float msToWait) {
  // Dividing by 10,000 turns 100 ns ticks into milliseconds: 600,000,000 ticks are 60,000 ms,
  // which takes 60 seconds off the wait.
  const std::uint64_t elapsedMs = (now - from) / kTicksPerMs;  // wraps when the clock went back
  return (msToWait - static_cast<float>(elapsedMs)) / 1000.0f;
}

std::string DailyTimer::FormatRemaining(float seconds) {
  // NaN fails the comparison too and becomes 0. 3725.9 seconds are cut to 3725 and shown as "1h
  // 02m 05s".
  if (!(seconds > 0)) seconds = 0;
  // Whole seconds first: rounding the seconds alone showed "59m 60s".
  const long total = static_cast<long>(seconds);
  return fmt::format("{}h {:02}m {:02}s", total / 3600, total % 3600 / 60, total % 60);
}

int DailyTimer::cardsClaimed() const {
  // The shop's live count is preferred; the stored one serves when no shop is set. A negative
  // count is treated as 0 so that the comparisons with card numbers hold.
  int n = sM ? sM->dayNoPref : world().prefs().GetInt(keys::dayNoPref.name, keys::dayNoPref.def);
  return n < 0 ? 0 : n;
}

// The size test keeps a timer without cards from reporting a finished calendar.
bool DailyTimer::allClaimed() const { return !dR.empty() && cardsClaimed() >= static_cast<int>(dR.size()); }

void DailyTimer::Awake() {
  isDailyLockTimerPref = world().prefs().GetInt(keys::isDailyLockTimerPref.name, keys::isDailyLockTimerPref.def);
}

void DailyTimer::Start() {
  sg::Prefs& prefs = world().prefs();
  bool read = false;
  if (prefs.HasKey(keys::LastTimeClicked)) {
    const std::string saved = prefs.GetString(keys::LastTimeClicked);
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(saved.data(), saved.data() + saved.size(), v);
    read = ec == std::errc() && end == saved.data() + saved.size() && !saved.empty();
    if (read) lastTimeClicked = v;
    else sg::log::Warn("\"{}\" holds \"{}\", not a count of ticks; the wait starts again now", keys::LastTimeClicked, saved);
  }
  // Needed before the first Update: lastTimeClicked would otherwise stay 0 and the wait would look
  // long over.
  if (!read) ResetTimer();
  UpdateDays();
  // A card left claimable in an earlier run is claimable now: its button shows at once.
  const bool claimable = isDailyLockTimerPref == 1 && !allClaimed();
  shop::Show(CliamButton, claimable);
  shop::Show(BackButton, !claimable);
  // The countdown stays hidden while a card is claimable; Claimed shows it again.
  if (Time && claimable) Time->gameObject().SetActive(false);
}

void DailyTimer::Update() {
  if (isDailyLockTimerPref == 1) return;
  ShowCountdown();
  Ready();
}

void DailyTimer::ShowCountdown() {
  remainingSeconds = Remaining(sg::WallTicks(world()), lastTimeClicked, msToWait);
  if (!Time) return;
  Time->SetText(allClaimed() ? allCollectedText : FormatRemaining(remainingSeconds));
}

void DailyTimer::UpdateDays() {
  const int claimed = cardsClaimed();
  for (const auto& card : dR)
    if (card) card->SetState(claimed);
}

bool DailyTimer::Ready() {
  if (isDailyLockTimerPref == 1) return false;
  // After the last card there is none to wait for: the panel says so and claims nothing.
  if (allClaimed()) {
    shop::Show(CliamButton, false);
    shop::Show(BackButton, true);
    return false;
  }
  remainingSeconds = Remaining(sg::WallTicks(world()), lastTimeClicked, msToWait);
  // Day 1 skips the wait, since with nothing claimed yet the time left is ignored.
  if (remainingSeconds > 0 && cardsClaimed() != 0) return false;
  shop::Show(CliamButton, true);
  shop::Show(BackButton, false);
  sg::Prefs::Transaction saving(world().prefs());  // claimable, and the next wait begins
  // Comes before UpdateDays because DailyReward::SetState reads this flag to choose between Active
  // and Locked.
  SavePref(1);
  // The next wait starts now rather than at the claim: a card collected 10 hours late leaves 14
  // hours of a 24-hour wait.
  ResetTimer();
  UpdateDays();
  if (Time) Time->gameObject().SetActive(false);
  return true;
}

void DailyTimer::ResetTimer() {
  lastTimeClicked = sg::WallTicks(world());
  world().prefs().SetString(keys::LastTimeClicked, std::to_string(lastTimeClicked));
}

void DailyTimer::SavePref(int val) {
  isDailyLockTimerPref = val;
  world().prefs().SetInt(keys::isDailyLockTimerPref.name, val);
}

void DailyTimer::Claimed() {
  // Lowered first so that UpdateDays draws the next card as locked. lastTimeClicked is not
  // touched, so a card claimed early with an ad does not lengthen the wait in progress.
  SavePref(0);
  UpdateDays();
  // The claim button would otherwise stay up and hand out the next card at once.
  shop::Show(CliamButton, false);
  shop::Show(BackButton, true);
  if (Time) {
    Time->gameObject().SetActive(true);
    ShowCountdown();
  }
}

void DailyTimer::Close() {
  gameObject().SetActive(false);
  if (shopmanager* s = sM ? sM.get() : shopmanager::Instance.get()) s->MovePlane();
}

}  // namespace game
