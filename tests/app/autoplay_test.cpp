/*
 * Runs the autoplay bot against small scenes written by each test, and checks both how it plays
 * and how it looks things up. A test writes and loads a level, installs the bot on the world, then
 * advances time, with the bot acting before each world step. The play tests watch the session and
 * interface to see which strategy took the level and how it ended. The lookup tests change the
 * scene between queries and compare the bot's answers with the expected button or with the world's
 * own search. A probe strategy registered here takes part only in scenes that hold its marker
 * object.
 */
#include "app/autoplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_components.h"
#include "platform/ui_widgets.h"
#include "session/level_fixture.h"

namespace sg::app {
namespace {

// A strategy for scenes that carry an object named "BotProbe"; it counts its frames.
class ProbeBot : public BotStrategy {
 public:
  // Static because the tests never hold the strategy instance itself. The counts outlive a test,
  // so a test that reads them has to zero them first.
  static inline int plays = 0, resets = 0;
  const char* name() const override { return "probe"; }
  // Registration reaches the other tests here too, so 0 without the marker leaves their scenes to
  // the placeholder strategy.
  int Fits(const World& world) const override { return world.Find("BotProbe") ? 5 : 0; }
  void Play(Bot&) override { ++plays; }
  void Reset() override { ++resets; }
};
SG_REGISTER_BOT_STRATEGY(ProbeBot)

// A start button on a canvas, bound to the interface as a scene would bind it.
constexpr const char* kStartButton = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Start", "components": [{"type": "RectTransform", "sizeDelta": [400, 200]}, {"type": "Image"},
     {"type": "Button", "onClick": [{"target": "/UI", "component": "LevelInterface", "method": "StartGame"}]}]}]})";

// The bot acts on the loaded world, so a test loads its scene and sets bot from InstallBot before
// it calls Play.
class AutoplayTest : public game::test::LevelFixture {
 protected:
  // Counts unscaled world time, not frames or wall time, and may run past the asked time by part
  // of a step. Successive calls add up: 0.2 then 0.4 ends about 0.6 s after the first began.
  void Play(double seconds) {
    double end = world->time().unscaledTime + seconds;
    while (world->time().unscaledTime < end) {
      bot->Frame();
      world->Step(game::test::kFrame);
    }
  }
  Bot* bot = nullptr;
};

// Brackets the timing: the press falls between about 0.2 and 0.6 s, and the win comes after that
// but before about 1.8 s.
TEST_F(AutoplayTest, PressesStartLikeAPlayerThenEndsAPlaceholderLevel) {
  Write("scenes/level.json", Level("\"isRocketRun\": true", kStartButton));
  Load("RocketRun");
  bot = &InstallBot(*world, {});
  Play(0.2);
  EXPECT_FALSE(Session().isDone());  // a player's moment of reaction first
  Play(0.4);
  EXPECT_TRUE(Session().isDone());
  EXPECT_STREQ(bot->strategyName(), "placeholder");
  EXPECT_FALSE(Interface().isEnd());
  Play(1.2);
  EXPECT_TRUE(Interface().isEnd());
  EXPECT_TRUE(Find("/UI/Win")->activeSelf());
}

TEST_F(AutoplayTest, AStrategyThatFitsTheScenePlaysIt) {
  Write("scenes/level.json", Level("\"isRocketRun\": true", R"({"name": "BotProbe"})"));
  Load("RocketRun");
  bot = &InstallBot(*world, {});
  // Zeroed after the install and before the first frame, so the counts below cover only the played
  // time.
  ProbeBot::plays = ProbeBot::resets = 0;
  Play(1.5);
  EXPECT_STREQ(bot->strategyName(), "probe");
  EXPECT_EQ(ProbeBot::resets, 1);
  EXPECT_GT(ProbeBot::plays, 30);
  EXPECT_FALSE(Interface().isEnd());  // the placeholder did not step in
}

// The scene's only added button calls Fail, so the level can be lost only through the poor
// setting's choice to press it; the win panel must stay hidden.
TEST_F(AutoplayTest, APoorPlayerLosesAPlaceholderLevelByItsFailButton) {
  Write("scenes/level.json",
        Level("\"isRocketRun\": true",
              R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                   {"name": "Lose", "components": [{"type": "RectTransform", "sizeDelta": [300, 100]}, {"type": "Image"},
                     {"type": "Button", "onClick": [{"target": "/UI", "method": "Fail", "arg": 0.0}]}]}]})"));
  Load("RocketRun");
  BotOptions poor;
  poor.poor = true;
  bot = &InstallBot(*world, poor);
  Play(2.0);
  EXPECT_TRUE(Find("/UI/Fail")->activeSelf());
  EXPECT_FALSE(Find("/UI/Win")->activeSelf());
}

// The bot keeps the scene's buttons between lookups; buttons that come, wake, go or change
// places later in the scene are found as a fresh search of the scene would find them.
TEST_F(AutoplayTest, FindButtonFollowsButtonsThatComeWakeGoAndMove) {
  Write("scenes/level.json", Level("\"isRocketRun\": true", kStartButton));
  Load("RocketRun");
  bot = &InstallBot(*world, {});
  GameObject* canvas = Find("/Canvas");
  // Adds a button under the canvas whose single call has a method name but no target, which is
  // enough because FindButton matches on the method. Activity is set before the Button is added,
  // so an inactive one has never been shown.
  auto add = [&](const char* name, const char* method, bool active) {
    GameObject* go = world->CreateGameObject(name, &canvas->transform());
    go->SetActive(active);
    auto* b = go->AddComponent<Button>();
    PersistentCall call;
    call.method = method;
    b->onClick.calls.push_back(call);
    return b;
  };
  // The search key is the bound method, not the object's name, which here is Start.
  EXPECT_EQ(bot->FindButton("StartGame"), Find("/Canvas/Start")->GetComponent<Button>());
  EXPECT_EQ(bot->FindButton("Later"), nullptr);

  Button* made = add("Made", "Later", true);
  EXPECT_EQ(bot->FindButton("Later"), made) << "made during the scene";

  // This lookup finds nothing while the button is hidden, and that miss must not be remembered
  // once the button wakes.
  Button* asleep = add("Asleep", "Wake", false);
  EXPECT_EQ(bot->FindButton("Wake"), nullptr) << "not shown yet";
  asleep->gameObject().SetActive(true);
  EXPECT_EQ(bot->FindButton("Wake"), asleep) << "shown after the last lookup";

  Button* first = add("First", "Twin", true);
  Button* second = add("Second", "Twin", true);
  EXPECT_EQ(bot->FindButton("Twin"), first);
  // The order under the canvas goes from First, Second to Second, First, with no button made or
  // destroyed.
  first->transform().SetAsLastSibling();
  EXPECT_EQ(bot->FindButton("Twin"), second) << "the one now earlier in the scene";
  // A button that cannot be pressed is passed over, so the search falls through to the later twin.
  second->interactable = false;
  EXPECT_EQ(bot->FindButton("Twin"), first);

  world->Destroy(&made->gameObject());
  // Destruction takes effect as the frame ends, so a step is needed before the lookup can come up
  // empty.
  world->Step(game::test::kFrame);
  EXPECT_EQ(bot->FindButton("Later"), nullptr) << "destroyed";
}

// The strategies' lookups from the bot's kept lists find what a walk of the scene finds, after
// objects are moved, hidden, destroyed and made while the list is kept.
TEST_F(AutoplayTest, KeptListLookupsFindWhatTheSceneWalkFinds) {
  Write("scenes/level.json", Level("\"isRocketRun\": true", R"({"name": "Pen", "children": [
    {"name": "A", "components": [{"type": "Probe", "label": "a"}]},
    {"name": "B", "components": [{"type": "Probe", "label": "b"}, {"type": "Probe", "label": "b2"}]},
    {"name": "Box", "children": [{"name": "C", "components": [{"type": "Probe", "label": "c"}]}]}]})"));
  Load("RocketRun");
  bot = &InstallBot(*world, {});
  auto labels = [](const std::vector<test::Probe*>& v) {
    std::vector<std::string> out;
    for (auto* p : v) out.push_back(p->label);
    return out;
  };
  // Compares whole label lists, so order and repeats count as well as membership, once for active
  // objects and once with inactive ones included. Calling it after every change means each lookup
  // starts from a list kept since the previous one.
  auto check = [&](const char* when) {
    for (bool inactive : {false, true}) {
      EXPECT_EQ(labels(bot->FindAll<test::Probe>(inactive)), labels(world->FindObjectsOfType<test::Probe>(inactive)))
          << when << (inactive ? ", inactive too" : "");
      EXPECT_EQ(bot->FindFirst<test::Probe>(inactive), world->FindObjectOfType<test::Probe>(inactive))
          << when << (inactive ? ", inactive too" : "");
    }
  };
  check("as loaded");
  Find("/Pen/Box")->transform().SetAsFirstSibling();
  check("a child moved first");
  Find("/Pen/A")->transform().SetParent(&Find("/Pen/Box")->transform());
  check("an object moved under another");
  // A was moved into Box just before, so hiding Box drops both A and C from the active-only
  // search, leaving b and b2.
  Find("/Pen/Box")->SetActive(false);
  check("a subtree hidden");
  // Takes only the first of B's two probes; b2 stays, so the copy of B made below brings a second
  // b2.
  world->Destroy(Find("/Pen/B")->GetComponent<test::Probe>());
  check("a component destroyed, still there until the frame ends");
  world->Step(game::test::kFrame);
  check("the frame ended");
  world->Instantiate(*Find("/Pen/B"), &Find("/Pen")->transform());
  check("an object made");
  Find("/Pen/Box")->SetActive(true);
  check("the subtree shown again");
}

}  // namespace
}  // namespace sg::app
