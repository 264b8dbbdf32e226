// The autoplay bot on the daily calendar, wherever it is open (it opens by itself on the third
// level, over any level kind): it claims the card that is due and closes the panel. A poor
// player leaves the card and closes the panel, unless the panel has no back button while a
// card is claimable; then the claim (free) is its only way on. Between two taps it waits a
// player's moment, so a tap that does nothing is not repeated every frame.
#include "app/autoplay.h"
#include "platform/game_object.h"
#include "platform/world.h"
#include "shop/daily_panel.h"

namespace sg::app {
namespace {

using game::DailyPanel;

// Seconds the bot watches a claimed card's coins fly before it closes the panel.
constexpr double kCoinFlightSeconds = 1.5;

class DailyClaimer : public BotMenuStep {
 public:
  bool Busy(Bot& bot) override {
    DailyPanel* panel = bot.FindActive<DailyPanel>();
    if (!panel) {
      seen_ = -1;
      return false;
    }
    const double now = bot.world().time().unscaledTime;
    if (seen_ < 0) seen_ = lastTap_ = now;
    if (now - lastTap_ < bot.options().reactionSeconds) return true;
    if (claimedAt_ >= 0 && now - claimedAt_ < kCoinFlightSeconds) return true;
    lastTap_ = now;
    const bool canLeave = bot.FindButton("Close") != nullptr;
    if (claimedAt_ < 0 && (!bot.poor() || !canLeave) && bot.Press("ClaimDailyCard")) {
      claimedAt_ = now;
      return true;
    }
    bot.Press("Close");
    return true;
  }

  void Reset() override { seen_ = claimedAt_ = lastTap_ = -1; }

 private:
  double seen_ = -1;
  double claimedAt_ = -1;
  double lastTap_ = -1;
};

SG_REGISTER_BOT_MENU_STEP(DailyClaimer)

}  // namespace
}  // namespace sg::app
