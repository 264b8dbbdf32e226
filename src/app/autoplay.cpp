#include "app/autoplay.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/event_system.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "session/level_interface.h"

namespace sg::app {
namespace {

std::vector<BotStrategyFactory>& Factories() {
  static std::vector<BotStrategyFactory> f;
  return f;
}

std::vector<BotMenuStepFactory>& MenuStepFactories() {
  static std::vector<BotMenuStepFactory> f;
  return f;
}

// The flow buttons, in the order the bot looks for them: moving on first, then starting.
constexpr const char* kFlowButtons[] = {"NextLevel", "ReplayLevel", "StartGame"};

// Levels no strategy knows yet: play a moment, then end the level the way a developer does.
class PlaceholderBot : public BotStrategy {
 public:
  const char* name() const override { return "placeholder"; }
  int Fits(const World&) const override { return 0; }
  void Reset() override { done_ = false; }
  void Play(Bot& bot) override {
    game::LevelInterface* ui = game::LevelInterface::Instance.get();
    if (done_ || !ui || ui->isEnd() || bot.playSeconds() < bot.options().placeholderSeconds) return;
    done_ = true;
    if (bot.poor() && bot.Press("Fail")) return;
    bot.PressKey(KeyCode::N);
  }

 private:
  bool done_ = false;
};

}  // namespace

bool RegisterBotStrategy(BotStrategyFactory make) {
  Factories().push_back(std::move(make));
  return true;
}

bool RegisterBotMenuStep(BotMenuStepFactory make) {
  MenuStepFactories().push_back(std::move(make));
  return true;
}

Bot::Bot(World& world, BotOptions options) : world_(world), options_(options) {
  input_ = &Input::Of(world).Add<ManualInput>();
  for (auto& make : Factories()) strategies_.push_back(make());
  for (auto& make : MenuStepFactories()) menuSteps_.push_back(make());
  placeholder_ = std::make_unique<PlaceholderBot>();
}

Bot::~Bot() = default;

double Bot::sceneSeconds() const { return world_.time().unscaledTime - sceneStart_; }
double Bot::playSeconds() const { return playStart_ < 0 ? 0 : world_.time().unscaledTime - playStart_; }

Vector2 Bot::screenSize() const { return Screen::Of(world_).size(); }

const char* Bot::strategyName() const { return current_ ? current_->name() : "none"; }

namespace {

bool Calls(const Button& b, std::string_view method) {
  for (const PersistentCall& c : b.onClick.calls)
    if (c.method == method) return true;
  return false;
}

}  // namespace

bool Bot::BeforeInScene(const Transform& a, const Transform& b) {
  auto depth = [](const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
  };
  const Transform* x = &a;
  const Transform* y = &b;
  int dx = depth(x), dy = depth(y);
  for (; dx > dy; --dx) x = x->parent();
  for (; dy > dx; --dy) y = y->parent();
  if (x == y) return x == &a;  // a is b or an ancestor of it; else b is an ancestor of a
  while (x->parent() != y->parent()) {
    x = x->parent();
    y = y->parent();
  }
  return x->GetSiblingIndex() < y->GetSiblingIndex();
}

bool Bot::Stale(Found& f, const TypeInfo& type) const {
  const int scene = world_.scenes().loadsCompleted();
  const std::uint64_t woken = world_.awakenings(type);
  if (scene == f.scene && woken == f.woken) return false;
  f.scene = scene;
  f.woken = woken;
  return true;
}

Button* Bot::FindButton(std::string_view method) const {
  // The list keeps the scene's order of when it was gathered; objects moved since then are put
  // back in order when more than one button fits.
  Button* found = nullptr;
  for (const Ref<Component>& r : All<Button>()) {
    auto* b = static_cast<Button*>(r.get());
    // The binding first: it is the cheapest test and fails for nearly every button.
    if (!b || !Calls(*b, method) || !b->isActiveAndEnabled() || !b->IsInteractable()) continue;
    if (!found || BeforeInScene(b->transform(), found->transform())) found = b;
  }
  return found;
}

Button* Bot::FindButton(std::string_view method, bool arg) const {
  for (const Ref<Component>& r : All<Button>()) {
    auto* b = static_cast<Button*>(r.get());
    if (!b) continue;
    for (const PersistentCall& c : b->onClick.calls)
      if (c.method == method && c.arg.value.kind == MethodArg::Kind::Bool && c.arg.value.b == arg) {
        if (b->isActiveAndEnabled() && b->IsInteractable()) return b;
        break;
      }
  }
  return nullptr;
}

bool Bot::Press(Button* b, std::string_view what) {
  if (!b) return false;
  PressOutcome outcome = EventSystem::Of(world_).ClickButton(*b);
  if (outcome != PressOutcome::Clicked) {
    log::Debug("bot: {} not pressed: {}", what, PressOutcomeName(outcome));
    return false;
  }
  return true;
}

bool Bot::Press(std::string_view method) { return Press(FindButton(method), method); }
bool Bot::Press(std::string_view method, bool arg) { return Press(FindButton(method, arg), method); }

void Bot::PressKey(KeyCode key) { input_->PressKey(key); }

void Bot::Hold(Vector2 p) {
  if (holding_) return MoveTo(p);
  input_->Down(p);
  holding_ = true;
  finger_ = p;
}

void Bot::MoveTo(Vector2 p) {
  if (!holding_) return Hold(p);
  if (p.x == finger_.x && p.y == finger_.y) return;
  input_->Move(p);
  finger_ = p;
}

void Bot::Release() {
  if (!holding_) return;
  input_->Up(finger_);
  holding_ = false;
}

void Bot::OnSceneChanged() {
  sceneLoads_ = world_.scenes().loadsCompleted();
  sceneStart_ = world_.time().unscaledTime;
  playStart_ = -1;
  pressed_.clear();
  waitingFor_.clear();
  Release();
  current_ = placeholder_.get();
  int best = 0;
  for (auto& s : strategies_) {
    int fit = s->Fits(world_);
    if (fit > best) {
      best = fit;
      current_ = s.get();
    }
  }
  current_->Reset();
  for (auto& step : menuSteps_) step->Reset();
}

// Every step is asked each frame, so that each can finish its own business.
bool Bot::MenuBusy() {
  bool busy = false;
  for (auto& step : menuSteps_) busy = step->Busy(*this) || busy;
  return busy;
}

// Presses the flow button on screen, once per scene each, after a player's reaction time.
// True when the frame went to the flow (a button is showing).
bool Bot::Flow() {
  double now = world_.time().unscaledTime;
  for (const char* method : kFlowButtons) {
    if (std::find(pressed_.begin(), pressed_.end(), method) != pressed_.end()) continue;
    if (!FindButton(method)) continue;
    // Menu steps finish their business before the level starts or moves on.
    if ((std::string_view(method) == "StartGame" || std::string_view(method) == "NextLevel") && menuBusy_) return true;
    if (waitingFor_ != method) {
      waitingFor_ = method;
      waitingSince_ = now;
      return true;
    }
    if (now - waitingSince_ < options_.reactionSeconds) return true;
    Release();
    if (Press(method)) {
      pressed_.push_back(method);
      if (std::string_view(method) == "StartGame") playStart_ = now;
    }
    waitingFor_.clear();
    return true;
  }
  waitingFor_.clear();
  return false;
}

void Bot::Frame() {
  if (world_.scenes().loadsCompleted() != sceneLoads_) OnSceneChanged();
  // Nothing to do while the next scene loads or an ad holds the game.
  if (world_.scenes().loadPending() || world_.time().timeScale == 0) return;
  // Every step every frame: a panel can open over the level at any time (the daily calendar
  // opens by itself), and what lies under its dim layer cannot be pressed.
  menuBusy_ = MenuBusy();
  if (Flow()) return;
  if (menuBusy_) {
    Release();
    return;
  }
  // A level without a start button is played from its beginning.
  if (playStart_ < 0 && sceneSeconds() >= options_.reactionSeconds && !FindButton("StartGame"))
    playStart_ = world_.time().unscaledTime;
  if (playStart_ >= 0) current_->Play(*this);
}

Bot& InstallBot(World& world, BotOptions options) {
  if (Bot* b = world.TryGet<Bot>()) return *b;
  return world.Install(std::make_unique<Bot>(world, options));
}

}  // namespace sg::app
