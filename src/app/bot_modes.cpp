// The autoplay bot on the Modes panel (--all-kinds): now and then, on a level's start menu, it
// opens the panel and picks the next level kind in turn, so that a long run plays every kind
// and not only the five-step cycle's rocket runs and base levels.
#include <array>
#include <string_view>

#include "app/autoplay.h"
#include "platform/event_system.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"

namespace sg::app {
namespace {

// One start menu in this many leaves for another kind: a quarter of the levels played.
constexpr int kEveryStartMenus = 5;
// Seconds the bot keeps trying while other panels cover the menu, before it lets the level start.
constexpr double kPatience = 10;
constexpr std::array<std::string_view, 5> kKinds = {"PlaneLevel", "DefendLevel", "TroopFight", "BonusLevel", "BombRun"};

// The active, interactable button bound to ModesPanel's method (with that scene name, for LoadMode).
Button* ModeButton(World& world, std::string_view method, std::string_view scene = {}) {
  for (Button* b : world.FindObjectsOfType<Button>()) {
    if (!b->isActiveAndEnabled() || !b->IsInteractable()) continue;
    for (const PersistentCall& c : b->onClick.calls)
      if (c.component == "ModesPanel" && c.method == method && (scene.empty() || c.arg.value.s == scene)) return b;
  }
  return nullptr;
}

class ModeVisitor : public BotMenuStep {
 public:
  bool Busy(Bot& bot) override {
    // Only a start menu, never the win panel.
    if (!bot.options().allKinds || !bot.FindButton("StartGame") || bot.FindButton("NextLevel")) return false;
    World& world = bot.world();
    const double now = world.time().unscaledTime;
    if (!counted_) {
      counted_ = true;
      visiting_ = ++startMenus_ % kEveryStartMenus == 0 && ModeButton(world, "Open");
      since_ = now;
    }
    if (!visiting_ || left_) return left_;
    if (now - since_ < bot.options().reactionSeconds) return true;
    if (now - since_ > kPatience) {
      visiting_ = false;
      return false;
    }
    EventSystem& events = EventSystem::Of(world);
    if (Button* pick = ModeButton(world, "LoadMode", kKinds[next_ % kKinds.size()])) {
      if (events.ClickButton(*pick) == PressOutcome::Clicked) {
        ++next_;
        left_ = true;  // hold the start press until the other scene loads
      }
    } else if (Button* open = ModeButton(world, "Open")) {
      events.ClickButton(*open);
    }
    return true;
  }

  void Reset() override { counted_ = visiting_ = left_ = false; }

 private:
  int startMenus_ = 0;
  std::size_t next_ = 0;
  bool counted_ = false;
  bool visiting_ = false;
  bool left_ = false;
  double since_ = 0;
};

SG_REGISTER_BOT_MENU_STEP(ModeVisitor)

}  // namespace
}  // namespace sg::app
