// The autoplay bot: plays the game as a player would and through the same doors. It presses
// buttons where they are on screen through the event system (the active, interactable button
// bound to a method such as "StartGame", "NextLevel" or "ReplayLevel"), and taps, drags and
// presses keys through the Input service. It moves through the panels itself (start, next
// level, replay after a fail) and hands the playing of each level to a strategy for its kind.
//
// Adding a strategy for a level kind: one file, src/app/bot_<kind>.cpp, nothing else edited.
//
//   #include "app/autoplay.h"
//   namespace sg::app {
//   class RocketRunBot : public BotStrategy {
//    public:
//     const char* name() const override { return "rocketrun"; }
//     // How well the strategy fits the loaded scene; the best fit above 0 plays it.
//     int Fits(const World& world) const override { ... return isRocketRun ? 10 : 0; }
//     // Every frame while the level is being played (after start, until it is decided).
//     void Play(Bot& bot) override {
//       if (!bot.holding()) bot.Hold(bot.screenCentre());
//       bot.MoveTo(target);          // the finger's position this frame, in screen pixels
//       if (bot.poor()) ...          // --autoplay=poor: play like a poor player
//     }
//     void Reset() override { ... }  // a new scene was loaded
//   };
//   SG_REGISTER_BOT_STRATEGY(RocketRunBot)
//   }  // namespace sg::app
//
// Business on a panel (buying upgrades on the start menu, claiming an unlock on the win panel,
// the daily calendar that opens by itself, a shop left open) is a menu step, also one file; it
// is asked every frame, and while one is busy the start and next-level presses and the
// strategy's play wait:
//
//   class UpgradeBuyer : public BotMenuStep {
//    public:
//     // Every frame; true while there is still something to do, which holds the flow's
//     // presses and the strategy's play off.
//     bool Busy(Bot& bot) override { ... bot.Press("BuyLevelUpgrade") ... }
//     void Reset() override { ... }  // a new scene was loaded
//   };
//   SG_REGISTER_BOT_MENU_STEP(UpgradeBuyer)
//
// A scene that no strategy fits is played by the placeholder strategy: it waits a moment
// and presses the development key N (a win); a poor player presses the level's "Fail" button
// when the scene has one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/vecmath.h"
#include "platform/world.h"

namespace sg {
class Button;
}

namespace sg::app {

class Bot;

class BotStrategy {
 public:
  virtual ~BotStrategy() = default;
  virtual const char* name() const = 0;
  virtual int Fits(const World& world) const = 0;
  virtual void Play(Bot& bot) = 0;
  virtual void Reset() {}
};

class BotMenuStep {
 public:
  virtual ~BotMenuStep() = default;
  virtual bool Busy(Bot& bot) = 0;
  virtual void Reset() {}
};

using BotStrategyFactory = std::function<std::unique_ptr<BotStrategy>()>;
// Adds a strategy for every bot made afterwards; returns true (for a static initialiser).
bool RegisterBotStrategy(BotStrategyFactory make);

#define SG_REGISTER_BOT_STRATEGY(T)                                                                 \
  namespace {                                                                                       \
  const bool sg_bot_registered_##T = ::sg::app::RegisterBotStrategy([] { return std::make_unique<T>(); }); \
  }

using BotMenuStepFactory = std::function<std::unique_ptr<BotMenuStep>()>;
bool RegisterBotMenuStep(BotMenuStepFactory make);

#define SG_REGISTER_BOT_MENU_STEP(T)                                                                 \
  namespace {                                                                                        \
  const bool sg_bot_menu_registered_##T = ::sg::app::RegisterBotMenuStep([] { return std::make_unique<T>(); }); \
  }

struct BotOptions {
  bool poor = false;  // --autoplay=poor
  // Seconds a button or a decision waits before the bot acts, like a player's reaction.
  float reactionSeconds = 0.4f;
  // The placeholder strategy plays this long before it ends the level.
  float placeholderSeconds = 1.0f;
  // --all-kinds: now and then the bot leaves a start menu through the Modes panel for the
  // next of the other level kinds, so a long run plays them all.
  bool allKinds = false;
};

class Bot {
 public:
  Bot(World& world, BotOptions options);
  ~Bot();

  // What strategies use ---------------------------------------------------------------------
  World& world() const { return world_; }
  bool poor() const { return options_.poor; }
  const BotOptions& options() const { return options_; }
  // Real seconds since the loaded scene began.
  double sceneSeconds() const;
  // Real seconds the level has been played (since start was pressed or play began).
  double playSeconds() const;
  Vector2 screenSize() const;
  Vector2 screenCentre() const { return screenSize() * 0.5f; }

  // The active, interactable button of the loaded scene bound to the method, or null; with a
  // bool argument, only a button that passes that argument.
  Button* FindButton(std::string_view method) const;
  Button* FindButton(std::string_view method, bool arg) const;
  // The first T of the loaded scene whose object is active (in the scene's order when the list
  // was gathered), or null. The list is gathered again only when the scene changes or a T
  // wakes: menu steps ask every frame, and walking a 20,000-rocket scene each time is slow.
  template <typename T>
  T* FindActive() const {
    for (const Ref<Component>& r : All<T>())
      if (Component* c = r.get(); c && c->gameObject().activeInHierarchy()) return static_cast<T*>(c);
    return nullptr;
  }
  // What World::FindObjectOfType<T> and FindObjectsOfType<T> find, from the kept list of Ts
  // (gathered again when the scene changes or a T wakes): strategies ask every frame, and a
  // walk of the scene costs more than the rest of their play. Ts moved in the scene since the
  // list was gathered come back in the scene's order as the walk would find them.
  template <typename T>
  T* FindFirst(bool includeInactive = false) const {
    Component* found = nullptr;
    for (const Ref<Component>& r : All<T>()) {
      Component* c = r.get();
      if (!Counts(c, includeInactive)) continue;
      if (!found || (&c->transform() != &found->transform() && BeforeInScene(c->transform(), found->transform())))
        found = c;
    }
    return static_cast<T*>(found);
  }
  template <typename T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const Ref<Component>& r : All<T>()) {
      Component* c = r.get();
      if (!Counts(c, includeInactive)) continue;
      if (!out.empty() && &out.back()->transform() != &c->transform() &&
          !BeforeInScene(out.back()->transform(), c->transform()))
        return world_.FindObjectsOfType<T>(includeInactive);
      out.push_back(static_cast<T*>(c));
    }
    return out;
  }
  // Whether a comes before b in a walk of the scene (roots in order, each object before its
  // children, children in order).
  static bool BeforeInScene(const Transform& a, const Transform& b);
  // Presses it through the event system; false when there is none or it cannot be pressed.
  bool Press(std::string_view method);
  bool Press(std::string_view method, bool arg);
  bool Press(Button* button, std::string_view what);
  // Whether a menu step is busy this frame (a panel over the level is business first).
  bool menuBusy() const { return menuBusy_; }
  void PressKey(KeyCode key);
  // One finger (touch 0): down at p, moved to p this frame, lifted.
  void Hold(Vector2 p);
  void MoveTo(Vector2 p);
  void Release();
  bool holding() const { return holding_; }
  Vector2 fingerPosition() const { return finger_; }

  // The strategy playing the loaded scene ("placeholder" when none fits).
  const char* strategyName() const;
  // Per frame, before the world steps (the program calls it).
  void Frame();

 private:
  struct Found {
    std::vector<Ref<Component>> list;
    int scene = -1;
    std::uint64_t woken = 0;
  };
  static bool Counts(const Component* c, bool includeInactive) {
    return c && !c->destroyed() && (includeInactive || c->gameObject().activeInHierarchy());
  }
  // Whether the list must be gathered again; marks it fresh.
  bool Stale(Found& f, const TypeInfo& type) const;
  // Every T of the scene, shown or not: the kept list, whose links are all to Ts.
  template <typename T>
  const std::vector<Ref<Component>>& All() const {
    Found& f = found_[&TypeOf<T>()];
    if (Stale(f, TypeOf<T>())) {
      f.list.clear();
      for (T* t : world_.FindObjectsOfType<T>(true)) f.list.emplace_back(t);
    }
    return f.list;
  }
  void OnSceneChanged();
  bool Flow();
  bool MenuBusy();

  World& world_;
  BotOptions options_;
  ManualInput* input_ = nullptr;
  std::vector<std::unique_ptr<BotStrategy>> strategies_;
  std::unique_ptr<BotStrategy> placeholder_;
  std::vector<std::unique_ptr<BotMenuStep>> menuSteps_;
  BotStrategy* current_ = nullptr;
  int sceneLoads_ = -1;
  double sceneStart_ = 0;
  double playStart_ = -1;
  std::string waitingFor_;
  double waitingSince_ = 0;
  std::vector<std::string> pressed_;  // flow buttons pressed in this scene
  bool menuBusy_ = false;
  // Lists of the scene's buttons and menu components, shown or not, gathered again when the
  // scene changes or one of the type wakes, so that a lookup tests a handful of objects
  // instead of every object.
  mutable std::unordered_map<const TypeInfo*, Found> found_;
  bool holding_ = false;
  Vector2 finger_;
};

// Installs the bot into the world (it needs the Input service and the event system).
Bot& InstallBot(World& world, BotOptions options);

}  // namespace sg::app
