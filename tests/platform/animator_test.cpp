/*
 * Runs Animator components in a small scene and checks which state they are in, which events they
 * fired and on which frame, and how their curves move the objects. The fixture loads one scene
 * whose hero carries an Animator and an EventLog; clip events reach the log by method name, and
 * the log notes the frame beside the call. Time moves when a test steps the world, by 1/60 s for a
 * frame, so frame counts stand for clip times. The last tests feed broken and shipped definitions
 * to the controller loading code.
 */
#include "platform/animator.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_world.h"
#include "platform/field_traits.h"
#include "platform/log.h"

namespace sg::test {
namespace {

// Receives animation events and writes down what arrived, with the frame.
class EventLog : public Component {
 public:
  // Clip events name their target in the function field, and these registered names are what they
  // match.
  static void Reflect(TypeBuilder<EventLog>& r) {
    r.Method("Punch", &EventLog::Punch);
    r.Method("Enter", &EventLog::Enter);
    r.Method("Wave", &EventLog::Wave);
    r.Method("Step", &EventLog::Step);
    r.Method("Volume", &EventLog::Volume);
    r.Method("Say", &EventLog::Say);
    r.Method("Flag", &EventLog::Flag);
    r.Method("Switch", &EventLog::Switch);
  }
  std::vector<std::string> calls;
  // Runs parallel to calls: frames[i] is the frame in which calls[i] arrived.
  std::vector<std::int64_t> frames;

  void Punch() { Note("Punch"); }
  void Enter() { Note("Enter"); }
  void Wave() { Note("Wave"); }
  void Step(int n) { Note("Step:" + std::to_string(n)); }
  // std::to_string prints six decimals, so 0.25 becomes 0.250000 and the first four characters
  // give 0.25.
  void Volume(float v) { Note("Volume:" + std::to_string(v).substr(0, 4)); }
  void Say(const std::string& s) { Note("Say:" + s); }
  void Flag(bool b) { Note(b ? "Flag:true" : "Flag:false"); }
  // Changes the state from inside an event, while the animator is still working through the events
  // of the same step.
  void Switch() {
    Note("Switch");
    GetComponent<Animator>()->Play("Idle");
  }

 private:
  void Note(std::string s) {
    calls.push_back(std::move(s));
    frames.push_back(world().time().frameCount);
  }
};
// Lets the scene text below create this component by its type name.
SG_REGISTER_COMPONENT(EventLog)

constexpr const char* kScene = R"({
  "assets": {"animators": {
    "Fighter": {
      "parameters": {"punch": "trigger", "walk": "trigger", "sway": "trigger", "on": "bool",
                     "animno": {"type": "int", "default": 1}, "blend": "float"},
      "clips": {
        "Idle": {"length": 1, "loop": true},
        "Swing": {"length": 1, "loop": true, "events": [{"time": 0.5, "function": "Punch"}]},
        "Args": {"length": 0.4, "events": [
          {"time": 0.1, "function": "Step", "int": 3}, {"time": 0.1, "function": "Volume", "float": 0.25},
          {"time": 0.2, "function": "Say", "string": "hi"}, {"time": 0.3, "function": "Flag", "bool": true},
          {"time": 0, "function": "Enter"}]},
        "Chain": {"length": 1, "events": [{"time": 0.1, "function": "Switch"}, {"time": 0.1, "function": "Punch"}]},
        "Sway": {"length": 2, "loop": true, "curves": [
          {"path": "Arm", "property": "localPosition.x", "keys": [[0, 0], [1, 2], [2, 0]]},
          {"path": "Arm/Glow", "property": "active", "keys": [[0, false], [1, true]]},
          {"property": "localScale", "keys": [[0, [1, 1, 1]], [2, [3, 3, 3]]]}]}
      },
      "states": {"Idle": {"clip": "Idle"}, "Swing": {"clip": "Swing"}, "Args": {"clip": "Args"},
                 "Chain": {"clip": "Chain"}, "Sway": {"clip": "Sway"},
                 "On": {}, "Two": {}, "Fast": {}, "Done": {}},
      "default": "Idle",
      "transitions": [
        {"from": "any", "to": "Swing", "conditions": [{"trigger": "punch"}]},
        {"from": "any", "to": "Sway", "conditions": [{"trigger": "sway"}], "duration": 0.5},
        {"from": "Swing", "to": "Idle", "conditions": [{"trigger": "walk"}]},
        {"from": "Idle", "to": "On", "conditions": [{"bool": "on", "is": true}]},
        {"from": "Idle", "to": "Two", "conditions": [{"int": "animno", "equals": 2}]},
        {"from": "Idle", "to": "Fast", "conditions": [{"float": "blend", "greater": 0.5}]},
        {"from": "Args", "to": "Done", "exitTime": 1}
      ]},
    "Other": {
      "parameters": {"go": "trigger"},
      "clips": {"Wave": {"length": 0.5, "loop": true, "events": [{"time": 0.25, "function": "Wave"}]}},
      "states": {"Wave": {"clip": "Wave"}}}
  }},
  "objects": [{"name": "Hero",
               "components": [{"type": "Animator", "controller": "Fighter"}, {"type": "EventLog"}],
               "children": [{"name": "Arm", "children": [{"name": "Glow"}]}]}]
})";

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = w.Load(kScene);
    ASSERT_TRUE(r.ok()) << r.error();
    hero = w.Find("Hero");
    anim = hero->GetComponent<Animator>();
    events = hero->GetComponent<EventLog>();
  }
  TestWorld w;
  GameObject* hero = nullptr;
  Animator* anim = nullptr;
  EventLog* events = nullptr;
};

TEST_F(AnimatorTest, EventFiresOnTimeUnderSlowMotionAndOnEveryLoop) {
  w->time().timeScale = 0.5f;
  anim->Play("Swing");
  // At half speed a frame adds 1/120 s of clip time, so 59 frames reach about 0.492 s, just short
  // of the event at 0.5 s.
  w.Frames(59);
  EXPECT_TRUE(events->calls.empty()) << "0.5 s of clip time is a full real second at half speed";
  w.Frames(400 - 59);
  // The event comes at frame 60 and again after a full loop of 120 frames. The fourth would be
  // frame 420, beyond the 400 run here.
  EXPECT_EQ(events->frames, (std::vector<std::int64_t>{60, 180, 300})) << "and again every two real seconds";
  EXPECT_EQ(events->calls, (std::vector<std::string>(3, "Punch")));
}

TEST_F(AnimatorTest, EventsCarryArgumentsAndFireInTimeOrderWithinOneStep) {
  anim->Play("Args");
  w->Step(0.35f);  // one long frame crosses every event
  // Enter is listed last in the clip but has time 0, so it comes first. Step and Volume share 0.1
  // s and keep their listed order.
  EXPECT_EQ(events->calls, (std::vector<std::string>{"Enter", "Step:3", "Volume:0.25", "Say:hi", "Flag:true"}));
  EXPECT_EQ(events->frames, (std::vector<std::int64_t>(5, 1)));
  EXPECT_EQ(anim->currentStateName(), "Args");
  // Six frames add 0.1 s to the 0.35 s, which passes the clip's end at 0.4 s.
  w.Frames(6);
  EXPECT_EQ(anim->currentStateName(), "Done") << "an exit time of 1 leaves at the clip's end";
  EXPECT_EQ(events->calls.size(), 5u) << "a clip that does not loop fires once";
}

TEST_F(AnimatorTest, TriggerTakesItsTransitionAndIsConsumed) {
  EXPECT_EQ(anim->currentStateName(), "Idle");
  anim->SetTrigger("walk");  // no transition from Idle tests it: it waits
  anim->SetTrigger("punch");
  EXPECT_TRUE(anim->GetBool("punch"));
  // One step takes one transition. With both triggers set, this frame goes from Idle to Swing and
  // the next from Swing to Idle; taking both at once would end in Idle here.
  w.Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Swing");
  EXPECT_FALSE(anim->GetBool("punch")) << "consumed by the transition";
  w.Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Idle") << "the waiting trigger is taken from Swing";
  EXPECT_FALSE(anim->GetBool("walk"));

  anim->SetTrigger("punch");
  w.Frames(20);
  ASSERT_EQ(anim->currentStateName(), "Swing");
  const float before = anim->normalizedTime();
  // The transition from any state also applies when Swing is already the current state.
  anim->SetTrigger("punch");
  w.Frames(1);
  EXPECT_LT(anim->normalizedTime(), before) << "a trigger restarts the state it leads to";
  anim->SetTrigger("walk");
  // Cleared before the next step, so the Swing to Idle transition does not see it.
  anim->ResetTrigger("walk");
  w.Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Swing");
}

TEST_F(AnimatorTest, ParameterConditions) {
  EXPECT_EQ(anim->GetInteger("animno"), 1) << "defaults come from the controller";
  struct Case {
    const char* name;
    void (*set)(Animator&);
    const char* state;
  } cases[] = {
      {"bool true", [](Animator& a) { a.SetBool("on", true); }, "On"},
      {"bool false", [](Animator& a) { a.SetBool("on", false); }, "Idle"},
      {"int equals", [](Animator& a) { a.SetInteger("animno", 2); }, "Two"},
      {"int differs", [](Animator& a) { a.SetInteger("animno", 3); }, "Idle"},
      {"float above", [](Animator& a) { a.SetFloat("blend", 0.7f); }, "Fast"},
      {"float below", [](Animator& a) { a.SetFloat("blend", 0.3f); }, "Idle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // On, Two and Fast have no way out that these cases trigger. Without the reset, the second
    // case would start in On, where clearing the bool leads nowhere.
    anim->SetRuntimeAnimatorController(anim->runtimeAnimatorController());  // fresh machine
    c.set(*anim);
    w.Frames(1);
    EXPECT_EQ(anim->currentStateName(), c.state);
  }
}

TEST_F(AnimatorTest, ControllerSwapRestartsAndAvatarSwapDoesNot) {
  anim->Play("Swing");
  anim->SetBool("on", true);
  w.Frames(10);
  const float t = anim->normalizedTime();
  anim->SetAvatar("Variant2");
  EXPECT_EQ(anim->avatar, "Variant2");
  EXPECT_EQ(anim->currentStateName(), "Swing");
  EXPECT_FLOAT_EQ(anim->normalizedTime(), t);

  anim->SetRuntimeAnimatorController("Other");
  // Other names no default state, which is allowed as it has a single state.
  EXPECT_EQ(anim->currentStateName(), "Wave");
  EXPECT_FALSE(anim->HasState("Swing"));
  EXPECT_TRUE(anim->HasState("Wave"));
  EXPECT_EQ(anim->normalizedTime(), 0.0f);
  // One second covers two loops of the 0.5 s clip, with events at 0.25 s and 0.75 s.
  w.Frames(60);
  EXPECT_EQ(events->calls, (std::vector<std::string>{"Wave", "Wave"})) << "the new clips' events, not the old";

  anim->SetRuntimeAnimatorController("Fighter");
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_FALSE(anim->GetBool("on")) << "parameters start from the controller's defaults";
  anim->SetRuntimeAnimatorController("NoSuchController");
  EXPECT_EQ(anim->currentStateName(), "Idle") << "an unknown name keeps the controller";
}

TEST_F(AnimatorTest, UnknownParametersWarnOnceAndChangeNothing) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(32);
  // The sink goes on a logger that this test does not own, so it has to come off again. The check
  // in between uses EXPECT, because a failed ASSERT would return before pop_back.
  log::Logger()->sinks().push_back(sink);
  for (int i = 0; i < 3; ++i) anim->SetTrigger("jump");
  anim->SetBool("jump", true);
  EXPECT_FALSE(anim->GetBool("jump"));
  anim->SetInteger("on", 4);  // a bool is no int
  anim->Play("Nowhere");
  w.Frames(1);
  log::Logger()->sinks().pop_back();
  int jump = 0, on = 0, nowhere = 0;
  for (const std::string& line : sink->last_formatted()) {
    jump += line.find("\"jump\"") != std::string::npos;
    on += line.find("\"on\"") != std::string::npos;
    nowhere += line.find("\"Nowhere\"") != std::string::npos;
  }
  // Five calls use the unknown name, through SetTrigger, SetBool and GetBool, yet one warning is
  // logged for it.
  EXPECT_EQ(jump, 1);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(nowhere, 1);
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, DisabledAnimatorPausesAndReactivatedObjectRestarts) {
  anim->Play("Swing");
  w.Frames(15);
  const float t = anim->normalizedTime();
  anim->SetEnabled(false);
  w.Frames(120);
  EXPECT_TRUE(events->calls.empty());
  EXPECT_FLOAT_EQ(anim->normalizedTime(), t);
  anim->SetEnabled(true);
  EXPECT_FLOAT_EQ(anim->normalizedTime(), t) << "re-enabling resumes where it stopped";
  // Together with the 15 frames before the pause this makes 30, or 0.5 s, where Punch sits. The
  // 120 frames spent disabled do not count.
  w.Frames(15);
  EXPECT_EQ(events->calls.size(), 1u);

  hero->SetActive(false);
  w.Frames(120);
  EXPECT_EQ(events->calls.size(), 1u) << "an inactive object does not advance";
  hero->SetActive(true);
  // Checked without a frame in between, so SetActive itself has done the reset. Disabling the
  // component, by contrast, keeps state and time.
  EXPECT_EQ(anim->currentStateName(), "Idle") << "reactivation starts from the default state";
}

TEST_F(AnimatorTest, CurvesMoveChildrenSwitchThemAndBlendIn) {
  Transform* arm = hero->transform().Find("Arm");
  GameObject& glow = arm->Find("Glow")->gameObject();
  // Curve paths are relative to the animator's object: Arm/Glow is the grandchild, and a curve
  // without a path moves the hero itself.
  anim->Play("Sway");
  w.Frames(1);
  EXPECT_FALSE(glow.activeSelf()) << "the first key switches it off";
  w.Frames(59);
  // At 1 s the x curve is on its middle key, 2. Glow reaches its true key, and the scale is
  // halfway from 1 to 3.
  EXPECT_NEAR(arm->localPosition().x, 2.0f, 1e-3f);
  EXPECT_TRUE(glow.activeSelf());
  EXPECT_NEAR(hero->transform().localScale().y, 2.0f, 1e-3f);
  w.Frames(60);
  EXPECT_NEAR(arm->localPosition().x, 0.0f, 1e-3f) << "the loop starts over";
  // This is the check that shows the wrap: x is 0 at both ends of the clip, but Glow would still
  // be on at 2 s.
  EXPECT_FALSE(glow.activeSelf());

  // A transition with a duration blends from the pose at the switch.
  anim->Play("Idle");
  // The clip Idle has no curves, so nothing overwrites this position before the transition starts.
  arm->SetLocalPosition(Vector3{10, 0, 0});
  anim->SetTrigger("sway");
  w.Frames(15);
  EXPECT_TRUE(anim->IsInTransition());
  // After 0.25 s of the 0.5 s blend the weight is 0.5. The clip's own x is 0.5 by then, so the
  // result is 10 - 4.75 = 5.25.
  EXPECT_NEAR(arm->localPosition().x, 10 + (0.5f - 10) * 0.5f, 1e-3f) << "halfway from 10 to the clip's 0.5";
  w.Frames(15);
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_NEAR(arm->localPosition().x, 1.0f, 1e-3f);
}

TEST_F(AnimatorTest, AnEventThatSwitchesStateStopsTheOldStatesEvents) {
  anim->Play("Chain");
  // Ten frames pass 0.1 s, where both events sit. Switch is listed first and plays Idle, so Punch
  // is dropped although its time was crossed in the same step.
  w.Frames(10);
  EXPECT_EQ(events->calls, std::vector<std::string>{"Switch"});
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST(AnimatorController, RejectsBrokenDefinitionsWithTheirPlace) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"states": {}})", "at least one state"},
      {R"({"states": {"A": {"clip": "Nope"}}})", "states.A.clip: unknown clip \"Nope\""},
      {R"({"states": {"A": {}, "B": {}}})", "default: name the entry state"},
      {R"({"states": {"A": {}}, "default": "C"})", "default: unknown state"},
      {R"({"clips": {"C": {"length": 0, "loop": true}}, "states": {"A": {"clip": "C"}}})", "clips.C: length"},
      {R"({"clips": {"C": {"events": [{"time": 2, "function": "F"}]}}, "states": {"A": {"clip": "C"}}})",
       "clips.C: events[0]: time"},
      {R"({"clips": {"C": {"events": [{"time": 0, "function": "F", "int": 1, "bool": true}]}}, "states": {"A": {}}})",
       "at most one argument"},
      {R"({"clips": {"C": {"curves": [{"property": "colour", "keys": [[0, 1]]}]}}, "states": {"A": {}}})",
       "clips.C: curves[0]: property"},
      {R"({"clips": {"C": {"curves": [{"property": "localScale", "keys": [[1, [1,1,1]], [0, [1,1,1]]]}]}}, "states": {"A": {}}})",
       "keys[1]: times must rise"},
      {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "A"}]})", "needs conditions or an exitTime"},
      {R"({"states": {"A": {}}, "transitions": [{"from": "any", "to": "A", "conditions": [{"trigger": "t"}]}]})",
       "transitions[0]: conditions[0]: unknown parameter \"t\""},
      {R"({"parameters": {"t": "bool"}, "states": {"A": {}}, "transitions": [{"from": "any", "to": "A", "conditions": [{"trigger": "t"}]}]})",
       "is of type bool, not trigger"},
      {R"({"parameters": {"n": "int"}, "states": {"A": {}}, "transitions": [{"from": "any", "to": "A", "conditions": [{"int": "n", "greater": 1.5}]}]})",
       "greater: expected an integer"},
      {R"({"parameters": {"x": "vector"}, "states": {"A": {}}})", "parameters.x: type"},
      {R"({"states": {"A": {}}, "speed": 2})", "unknown key \"speed\""},
  };
  for (const Case& c : cases) {
    AnimatorController ctrl;
    std::string err = ParseAnimatorController(Json::parse(c.json), ctrl);
    // Looks for a fragment instead of the full text. The fragments are not empty, so a definition
    // that is accepted with no message fails too.
    EXPECT_NE(err.find(c.error), std::string::npos) << c.json << "\n  gave: " << err;
  }
}

TEST(AnimatorController, SceneNamingAnUnknownControllerFailsToLoad) {
  TestWorld w;
  auto r = w.Load(R"({"objects": [{"name": "A", "components": [{"type": "Animator", "controller": "Missing"}]}]})",
                  "level.json");
  ASSERT_FALSE(r.ok());
  // The name passed to Load comes back with a line number, which is 1 because the text is a single
  // line.
  EXPECT_NE(r.error().find("level.json:1"), std::string::npos) << r.error();
  EXPECT_NE(r.error().find("Animator.controller"), std::string::npos) << r.error();
  EXPECT_NE(r.error().find("\"Missing\""), std::string::npos) << r.error();
}

TEST(AnimatorController, EveryShippedControllerLoads) {
  TestWorld w;
  std::ifstream in(DataDir() + "/assets/animators.json");
  ASSERT_TRUE(in) << "data/assets/animators.json";
  std::stringstream text;
  text << in.rdbuf();
  Json table = Json::parse(text.str());
  int n = 0;
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it.key() == "comment") continue;
    std::string err;
    auto c = w->assets().Find<AnimatorController>(it.key(), err);
    EXPECT_TRUE(c) << it.key() << ": " << err;
    ++n;
  }
  // Without this an empty table would pass, having checked nothing.
  EXPECT_GT(n, 0);

  // A shipped controller plays on a plain object: a Shake pops the scale and settles back.
  GameObject* label = w->CreateGameObject("Label");
  label->AddComponent<Animator>()->SetRuntimeAnimatorController("Shake");
  w.Frames(1);
  label->GetComponent<Animator>()->SetTrigger("shake");
  // Six frames are 0.1 s, while the shake is under way; 30 more leave it time to return to Idle.
  w.Frames(6);
  EXPECT_GT(label->transform().localScale().x, 1.1f);
  w.Frames(30);
  EXPECT_EQ(label->GetComponent<Animator>()->currentStateName(), "Idle");
  EXPECT_NEAR(label->transform().localScale().x, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace sg::test
