// The autoplay bot's troop fights: it sends its troops out as the deploy buttons allow, one
// press at a time at a player's pace, taking the variants in turn, and pressing each button
// where it is on screen through the event system. A greyed-out button (its stock used up) is
// covered and cannot be pressed. The poor player (--autoplay=poor) sends a single troop and
// watches, so its fights are lost.
#include <vector>

#include "app/autoplay.h"
#include "fight/troop_fight_manager.h"
#include "platform/event_system.h"
#include "platform/ui_widgets.h"

namespace sg::app {
namespace {

class FightBot : public BotStrategy {
 public:
  const char* name() const override { return "fight"; }

  int Fits(const World& world) const override { return world.FindObjectOfType<game::TroopFightManager>() ? 10 : 0; }

  void Reset() override {
    next_ = 0;
    lastPress_ = -1;
    sent_ = 0;
  }

  void Play(Bot& bot) override {
    World& world = bot.world();
    game::TroopFightManager* fight = bot.FindFirst<game::TroopFightManager>();
    if (!fight || fight->isOver) return;
    if (bot.poor() && sent_ >= 1) return;
    const double now = bot.playSeconds();
    if (lastPress_ >= 0 && now - lastPress_ < bot.options().reactionSeconds) return;
    const int n = static_cast<int>(fight->deployButtons.size());
    for (int k = 0; k < n; ++k) {
      const int v = (next_ + k) % n;
      Button* b = fight->deployButtons[static_cast<std::size_t>(v)].get();
      if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) continue;
      if (EventSystem::Of(world).ClickButton(*b) != PressOutcome::Clicked) continue;
      lastPress_ = now;
      next_ = v + 1;
      ++sent_;
      return;
    }
  }

 private:
  int next_ = 0;
  double lastPress_ = -1;
  int sent_ = 0;
};

}  // namespace

SG_REGISTER_BOT_STRATEGY(FightBot)

}  // namespace sg::app
