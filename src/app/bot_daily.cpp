// The autoplay bot on the daily calendar: when the panel is open on the start menu it claims
// the card that is due (a poor player leaves it), waits for the coins to land, and closes the
// panel, so the level can start.
#include "app/autoplay.h"
#include "platform/game_object.h"
#include "platform/world.h"
#include "shop/daily_timer.h"

namespace sg::app {
namespace {

using game::DailyTimer;

// Seconds the bot lets a claimed card's coins fly before it closes the panel.
constexpr double kCoinFlightSeconds = 2.5;

class DailyClaimer : public BotMenuStep {
 public:
  bool Busy(Bot& bot) override {
    DailyTimer* panel = bot.FindActive<DailyTimer>();
    if (!panel || !panel->gameObject().activeInHierarchy()) {
      seen_ = -1;
      return false;
    }
    const double now = bot.world().time().unscaledTime;
    if (seen_ < 0) seen_ = now;
    if (now - seen_ < bot.options().reactionSeconds) return true;
    if (!bot.poor() && claimedAt_ < 0 && bot.Press("GrantDailyReward")) {
      claimedAt_ = now;
      return true;
    }
    if (claimedAt_ >= 0 && now - claimedAt_ < kCoinFlightSeconds) return true;
    bot.Press("Close");
    return true;
  }

  void Reset() override { seen_ = claimedAt_ = -1; }

 private:
  double seen_ = -1;
  double claimedAt_ = -1;
};

SG_REGISTER_BOT_MENU_STEP(DailyClaimer)

}  // namespace
}  // namespace sg::app
