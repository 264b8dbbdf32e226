// Animation state machines: an Animator plays the states of a controller (a designer asset),
// switches between them on its parameters (triggers, bools, ints, floats) and calls the
// game's operations at the moments its clips name (a punch lands, a boss throws). Clips can
// also move, turn, scale and switch children of the object by simple keyframed curves, so
// rows sway and panels pop without any art files. Events fire in headless runs too.
//
// Controller table: data/assets/animators.json, or a scene's "assets": {"animators": {...}}.
// Every level may carry "comment" keys, which are ignored. The Animator steps in the frame's
// Update phase, in scaled time times its speed (real time with unscaledTime); clip events
// fire on the step whose clip time reaches them, several in one step in time order, again on
// every loop, and an event at time 0 on entering its state.
//
//   "CoinDisplay": {
//     "parameters": {"shake": "trigger", "on": {"type": "bool", "default": true},
//                    "animno": "int", "blend": {"type": "float", "default": 0.5}},
//     "clips": {
//       "Idle":  {"length": 1, "loop": true},
//       "Shake": {"length": 0.3,
//                 "events": [{"time": 0.15, "function": "Punch"},
//                            {"time": 0.3, "function": "SetReward", "int": 2}],
//                 "curves": [{"property": "localScale", "keys": [[0, [1, 1, 1]], [0.15, [1.2, 1.2, 1.2]], [0.3, [1, 1, 1]]]},
//                            {"path": "Glow", "property": "active", "keys": [[0, true], [0.3, false]]},
//                            {"path": "Arm/Hand", "property": "localRotation.z", "keys": [[0, 0], [0.3, 45]]}]}
//     },
//     "states": {"Idle": {"clip": "Idle"}, "Shake": {"clip": "Shake", "speed": 1.5, "loop": false}},
//     "default": "Idle",
//     "transitions": [
//       {"from": "any", "to": "Shake", "conditions": [{"trigger": "shake"}], "duration": 0.05},
//       {"from": "Shake", "to": "Idle", "exitTime": 1},
//       {"from": "Idle", "to": "Shake", "conditions": [{"bool": "on", "is": false}, {"int": "animno", "equals": 2},
//                                                     {"float": "blend", "greater": 0.7}]}
//     ]
//   }
//
// parameters: name: "trigger" | "bool" | "int" | "float", or {"type": ..., "default": value}.
// clips: length in seconds (> 0 when looping); loop (default false); events: time in seconds
//   within the clip, function (a method registered by name; every component of the Animator's
//   object that has it is called, enabled or not), at most one argument: "int", "float",
//   "string" or "bool". curves: path (child path from the Animator's object; "" or absent:
//   the object itself), property ("localPosition", "localRotation" in Euler degrees,
//   "localScale", each also with ".x", ".y" or ".z", or "active"), keys [[time, value], ...]
//   in rising time; values are [x, y, z], a number for one axis, true/false for "active".
//   Values between keys are linear ("active" steps); before the first and after the last key
//   they hold.
// states: clip (optional: a state without one is empty and at its end at once), speed
//   (default 1, >= 0), loop (default: the clip's). default: the entry state (may be left out
//   when there is one state).
// transitions, checked every step, "any" ones first, then those from the current state, in
//   file order; the first that holds is taken. conditions (all must hold): {"trigger": p},
//   {"bool": p, "is": true|false}, {"int": p, "equals"|"notEquals"|"greater"|"less": n},
//   {"float": p, "greater"|"less": x}. exitTime: the state's normalized time from which the
//   transition may be taken (for a looping state with exitTime below 1: in each loop from
//   that point on). duration: seconds over which the new state's curves blend in from the
//   pose at the switch (events and parameters switch at once). A transition needs a
//   condition or an exit time. Taking a transition consumes the triggers it tested. An "any"
//   transition does not re-enter the state already playing unless it tests a trigger (a
//   fired trigger restarts the state).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/type_registry.h"
#include "platform/vecmath.h"
#include "platform/world.h"

namespace sg {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  float defaultValue = 0;  // bool and trigger: 0 or 1
};

struct AnimationEvent {
  float time = 0;
  std::string function;
  MethodArg arg;
};

enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale, Active };

struct AnimationCurve {
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  int axis = -1;  // 0..2 for one axis, -1 for the whole vector
  std::vector<float> times;
  std::vector<Vector3> values;  // one axis and "active" use x
  Vector3 Sample(float t) const;
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimationEvent> events;  // by time; equal times keep file order
  std::vector<AnimationCurve> curves;
};

enum class ConditionMode { If, IfNot, Equals, NotEquals, Greater, Less };

struct AnimatorCondition {
  int parameter = 0;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  // -1: any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;
  float duration = 0;
  bool testsTrigger = false;
};

struct AnimatorState {
  std::string name;
  int clip = -1;
  float speed = 1;
  bool loop = false;
  std::vector<int> transitions;  // indices of transitions from this state, in file order
};

// A controller asset, shared by every Animator that plays it.
struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::vector<int> anyTransitions;
  int defaultState = 0;

  int FindParameter(std::string_view n) const;
  int FindState(std::string_view n) const;
  const AnimationClip* ClipOf(int state) const;

 private:
  friend std::string ParseAnimatorController(const Json& j, AnimatorController& c);
  std::unordered_map<std::string, int> parameterIndex_, stateIndex_;
};
template <>
struct AssetKind<AnimatorController> {
  static constexpr const char* name = "animators";
};
// Reads a controller definition; returns what is wrong ("states.Idle.clip: ..."), or "".
std::string ParseAnimatorController(const Json& j, AnimatorController& c);

class Animator : public Component {
 public:
  static void Reflect(TypeBuilder<Animator>& r);

  // Named in scene data by its key in the "animators" table. Assigning it (or calling
  // SetRuntimeAnimatorController) restarts the machine on the next call or step.
  std::shared_ptr<AnimatorController> controller;
  float speed = 1;
  // The look a renderer may dress the object in; swapping it leaves the state machine alone.
  std::string avatar;
  // Plays on in real time through slow motion and a paused game (interface animations).
  bool unscaledTime = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Parameters. An unknown name (or a value of the wrong kind) logs one warning per name and
  // does nothing; a bool can be read and set on a trigger.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name);
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name);
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name);

  // Switches to a state at once, at normalizedTime of its clip.
  void Play(const std::string& state, float normalizedTime = 0);
  bool HasState(const std::string& state);
  // The controller in use (resolved from `controller` on first need). Swapping it restarts
  // at the new controller's default state with its parameter defaults.
  const std::shared_ptr<AnimatorController>& runtimeAnimatorController();
  void SetRuntimeAnimatorController(const std::string& name);
  void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> c);
  void SetAvatar(const std::string& a) { avatar = a; }

  // The playing state; "" without a controller.
  const std::string& currentStateName();
  bool IsInState(const std::string& state) { return currentStateName() == state; }
  // Clip time over clip length: rises past 1 as a looping state repeats; 1 for an empty state.
  float normalizedTime() const;
  bool IsInTransition() const { return blendLeft_ > 0; }

  // One step of the state machine by dt seconds of the Animator's clock (the system passes
  // scaled or real frame time); speed applies on top.
  void Advance(float dt);

 private:
  friend class AnimatorSystem;

  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Pose {
    Vector3 v;
    Quaternion q;
  };

  bool EnsureController();
  void ResetMachine();
  void Enter(int state, float normalizedTime, float blend);
  bool TakeTransition();
  bool Holds(const AnimatorCondition& c) const;
  void FireEvents(double from, double to, bool inclusive, unsigned serial);
  void CallEvent(const AnimationEvent& e);
  void ApplyCurves();
  ParamValue* Param(const std::string& name, AnimatorParameterType want, const char* what);
  void WarnOnce(const std::string& key, const std::string& message);
  float ClipLength() const;
  bool Looping() const;

  std::shared_ptr<AnimatorController> ctrl_;
  bool resolved_ = false;
  bool resetOnEnable_ = false;
  std::vector<ParamValue> params_;
  int state_ = -1;
  double time_ = 0;      // seconds into the state's clip, unwrapped
  bool entering_ = false;  // events at the entry time are still due
  unsigned serial_ = 0;    // counts state entries, so callbacks that switch states stop old events
  std::vector<Ref<Transform>> bound_;  // curve targets of the playing clip
  std::vector<Pose> blendFrom_;
  float blendLeft_ = 0, blendLength_ = 0;
  std::unordered_set<std::string> warned_;
  std::size_t slot_ = static_cast<std::size_t>(-1);
  static const std::string kNoState;
};

// Steps every active, enabled Animator once per frame in the Update phase, in creation order.
class AnimatorSystem : public System {
 public:
  static AnimatorSystem& Of(World& world);
  void Update(World& world) override;
  std::size_t count() const { return live_; }

  void Register(Animator& a);
  void Unregister(Animator& a);

 private:
  std::vector<Animator*> animators_;
  std::size_t live_ = 0;
  bool holes_ = false;
};

}  // namespace sg
