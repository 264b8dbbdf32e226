// The autoplay bot on the shops' panels. On the win panel's unlock meter it lets the meter
// fill, and when the meter offers its plane or gun it claims it through the claim button (a
// rewarded ad), the way a player who wants the reward does. When the claim does not go through
// (no ad), it declines, so the level can move on. The poor player always declines. A shop
// panel open over a level is closed.
#include "app/autoplay.h"
#include "economy/unlock_meter.h"
#include "platform/game_object.h"

namespace sg::app {
namespace {

using game::UnlockMeter;

// Seconds the bot waits for a claimed reward before it gives up on it and declines.
constexpr double kClaimPatience = 8;
// Seconds the bot lets the meter fill. A meter held back in a fifth mission shows its old fill
// and never completes, so the bot moves on after this long.
constexpr double kFillPatience = 3;

class MeterClaimer : public BotMenuStep {
 public:
  bool Busy(Bot& bot) override {
    UnlockMeter* meter = bot.FindActive<UnlockMeter>();
    GameObject* offer = meter ? meter->offerPanel.get() : offer_.get();
    if (meter) offer_ = meter->offerPanel;
    const bool offered = offer && offer->activeInHierarchy();
    const double now = bot.world().time().unscaledTime;
    if (!offered) {
      seen_ = -1;
      if (!meter || !meter->showingPercent) return false;
      if (fillingSince_ < 0) fillingSince_ = now;
      return now - fillingSince_ < kFillPatience;  // still filling
    }
    if (seen_ < 0) seen_ = now;
    if (now - seen_ < bot.options().reactionSeconds) return true;
    if (!claimed_ && !bot.poor()) {
      if (bot.Press("ClaimWithAd")) {
        claimed_ = true;
        claimedAt_ = now;
      }
      return true;
    }
    // A claimed reward celebrates and goes by itself; a refused one is declined.
    if (bot.poor() || now - claimedAt_ > kClaimPatience) bot.Press("Decline");
    return true;
  }

  void Reset() override {
    claimed_ = false;
    seen_ = claimedAt_ = fillingSince_ = -1;
    offer_.reset();
  }

 private:
  bool claimed_ = false;
  double seen_ = -1;
  double claimedAt_ = -1;
  double fillingSince_ = -1;
  Ref<GameObject> offer_;
};

SG_REGISTER_BOT_MENU_STEP(MeterClaimer)

// A shop left open over a level (the unlock shop that a plane bought after a win opens in the
// next level) is closed after a player's moment.
class ShopCloser : public BotMenuStep {
 public:
  bool Busy(Bot& bot) override {
    if (!bot.FindButton("CloseShop")) {
      seen_ = -1;
      return false;
    }
    const double now = bot.world().time().unscaledTime;
    if (seen_ < 0) seen_ = now;
    if (now - seen_ >= bot.options().reactionSeconds) {
      bot.Press("CloseShop");
      seen_ = now;
    }
    return true;
  }

  void Reset() override { seen_ = -1; }

 private:
  double seen_ = -1;
};

SG_REGISTER_BOT_MENU_STEP(ShopCloser)

}  // namespace
}  // namespace sg::app
