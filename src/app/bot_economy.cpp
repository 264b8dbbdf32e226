// The autoplay bot on the upgrade panel: before each run it buys, with a player's moment
// between taps, every upgrade its coins pay for, the cheaper first. When its coins buy
// nothing at all it asks once for an upgrade by rewarded ad (level and count in turn from
// level to level), the way a player tries the free offer. The poor player buys nothing.
#include "app/autoplay.h"
#include "economy/economy_manager.h"
#include "platform/game_object.h"
#include "session/level_interface.h"

namespace sg::app {
namespace {

using game::EconomyManager;

// Taps that do not go through (a button locked for a moment) before the bot gives up.
constexpr int kMaxMissedTaps = 5;

class UpgradeBuyer : public BotMenuStep {
 public:
  bool Busy(Bot& bot) override {
    if (done_ || bot.poor()) return false;
    EconomyManager* eco = EconomyManager::Instance.get();
    game::LevelInterface* ui = game::LevelInterface::Instance.get();
    if (!eco || !ui || !eco->upgradePanel || !eco->upgradePanel->activeInHierarchy()) return false;
    const double now = bot.world().time().unscaledTime;
    if (last_ < 0) last_ = now;  // the panel has just come up: look at it first
    if (now - last_ < bot.options().reactionSeconds) return true;
    last_ = now;

    const int cash = ui->cash;
    const bool level = cash >= eco->levelCost, count = cash >= eco->countCost;
    const char* tap = nullptr;
    if (level && (!count || eco->levelCost <= eco->countCost)) tap = "BuyLevelUpgrade";
    else if (count) tap = "BuyCountUpgrade";
    else if (!askedAd_ && taps_ == 0) {
      // The same buttons offer the ad when the coins do not reach.
      askedAd_ = true;
      tap = ui->levelNumber % 2 == 0 ? "BuyLevelUpgrade" : "BuyCountUpgrade";
    }
    if (!tap) {
      done_ = true;
      return false;
    }
    if (bot.Press(tap)) ++taps_;
    else if (++missed_ >= kMaxMissedTaps) {
      done_ = true;
      return false;
    }
    return true;
  }

  void Reset() override {
    done_ = askedAd_ = false;
    missed_ = taps_ = 0;
    last_ = -1;
  }

 private:
  bool done_ = false;
  bool askedAd_ = false;
  int missed_ = 0;
  int taps_ = 0;
  double last_ = -1;
};

SG_REGISTER_BOT_MENU_STEP(UpgradeBuyer)

}  // namespace
}  // namespace sg::app
