/*
 * Reads animation state machines from JSON and plays them on game objects. ParseAnimatorController
 * checks and builds the description; each Animator keeps its own parameters, state and clock on
 * top of it. AnimatorSystem::Update calls Advance on the active Animators, which takes at most one
 * transition, moves the clock, fires the events that fell due and writes the curves to the
 * transforms. Events and activation hooks run game code that may switch the state, swap the
 * controller or destroy the Animator, so these steps check the lifetime and a serial number that
 * Enter raises. Parameter setters store values that the next step's transitions read.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/transform.h"

namespace sg {
namespace {

// Clip times add up from float frame steps; an event due at 0.5 s must not slip a frame.
constexpr double kTimeEpsilon = 1e-5;
// A huge step over a tiny looping clip fires at most this many loops of events.
constexpr long long kMaxLoopsPerStep = 1000;

// Parsing -----------------------------------------------------------------------------------

std::string Unknown(const Json& j, std::initializer_list<const char*> keys) {
  // Reports the first key outside the list, so a misspelled key fails to load instead of being
  // ignored. j must be an object, because key() throws for other JSON types; callers check that
  // first.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "comment") continue;
    if (std::none_of(keys.begin(), keys.end(), [&](const char* a) { return k == a; }))
      return "unknown key \"" + k + "\"";
  }
  return {};
}

// An empty text means success in all the parsing functions, so it must stay empty here. Callers
// put their own place in front of a message as it travels up, which gives for example "clips.walk:
// events[2]: time: expected a number of seconds".
std::string Prefixed(const std::string& where, const std::string& what) {
  return what.empty() ? what : where + ": " + what;
}

bool ReadNumber(const Json& j, const char* key, float& out, std::string& err) {
  // A missing key counts as success and leaves out untouched, so the caller's default stands.
  // False is returned just for a value of the wrong type, with the reason in err.
  if (!j.contains(key)) return true;
  if (!j[key].is_number()) {
    err = std::string(key) + ": expected a number";
    return false;
  }
  out = j[key].get<float>();
  return true;
}

bool ReadBool(const Json& j, const char* key, bool& out, std::string& err) {
  if (!j.contains(key)) return true;
  if (!j[key].is_boolean()) {
    err = std::string(key) + ": expected true or false";
    return false;
  }
  out = j[key].get<bool>();
  return true;
}

bool ParameterType(const std::string& s, AnimatorParameterType& t) {
  if (s == "trigger") t = AnimatorParameterType::Trigger;
  else if (s == "bool") t = AnimatorParameterType::Bool;
  else if (s == "int") t = AnimatorParameterType::Int;
  else if (s == "float") t = AnimatorParameterType::Float;
  else return false;
  return true;
}

const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Trigger: return "trigger";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Float: return "float";
  }
  return "?";
}

// Accepts a bare type name or an object with a type and an optional default. The type has to be
// known before the default is read, since it decides which JSON values are allowed.
std::string ParseParameter(const std::string& name, const Json& j, AnimatorParameter& p) {
  p.name = name;
  if (j.is_string()) {
    if (!ParameterType(j.get<std::string>(), p.type)) return "type: one of trigger, bool, int, float";
    return {};
  }
  if (!j.is_object()) return "expected a type name or {\"type\": ..., \"default\": ...}";
  if (auto e = Unknown(j, {"type", "default"}); !e.empty()) return e;
  if (!j.contains("type") || !j["type"].is_string() || !ParameterType(j["type"].get<std::string>(), p.type))
    return "type: one of trigger, bool, int, float";
  if (!j.contains("default")) return {};
  const Json& d = j["default"];
  switch (p.type) {
    case AnimatorParameterType::Trigger:
    case AnimatorParameterType::Bool:
      if (!d.is_boolean()) return "default: expected true or false";
      // Defaults of all types share one float. A flag is stored as 1 or 0, and ResetMachine turns
      // any value other than 0 back into true.
      p.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
      break;
    case AnimatorParameterType::Int:
      if (!d.is_number_integer()) return "default: expected an integer";
      p.defaultValue = static_cast<float>(d.get<int>());
      break;
    case AnimatorParameterType::Float:
      if (!d.is_number()) return "default: expected a number";
      p.defaultValue = d.get<float>();
      break;
  }
  return {};
}

std::string ParseEvent(const Json& j, float length, AnimationEvent& e) {
  if (!j.is_object()) return "expected an object";
  if (auto err = Unknown(j, {"time", "function", "int", "float", "string", "bool"}); !err.empty()) return err;
  if (!j.contains("time") || !j["time"].is_number()) return "time: expected a number of seconds";
  e.time = j["time"].get<float>();
  // Written as a negated range test so that NaN is refused too, which a test for "below 0 or above
  // length" would let through. The small allowance accepts an event placed at the very end of the
  // clip despite float rounding.
  if (!(e.time >= 0 && e.time <= length + 1e-6f)) return "time: must lie within the clip (0 to its length)";
  if (!j.contains("function") || !j["function"].is_string() || j["function"].get<std::string>().empty())
    return "function: expected the name of a method";
  e.function = j["function"].get<std::string>();
  // Each argument found overwrites e.arg, and the count rejects the event at the end if there was
  // more than one. An event without an argument keeps the arg it was constructed with.
  int args = 0;
  if (j.contains("int")) {
    if (!j["int"].is_number_integer()) return "int: expected an integer";
    e.arg = MethodArg::Int(j["int"].get<int>());
    ++args;
  }
  if (j.contains("float")) {
    if (!j["float"].is_number()) return "float: expected a number";
    e.arg = MethodArg::Float(j["float"].get<float>());
    ++args;
  }
  if (j.contains("string")) {
    if (!j["string"].is_string()) return "string: expected a text";
    e.arg = MethodArg::String(j["string"].get<std::string>());
    ++args;
  }
  if (j.contains("bool")) {
    if (!j["bool"].is_boolean()) return "bool: expected true or false";
    e.arg = MethodArg::Bool(j["bool"].get<bool>());
    ++args;
  }
  if (args > 1) return "an event carries at most one argument";
  return {};
}

// The shape of a value depends on the curve: true or false for active, one number for a single
// axis, three for a whole vector. The first two are kept in out.x whichever axis is meant, and
// Enter and ApplyCurves rely on that place.
std::string ParseCurveValue(const Json& v, const AnimationCurve& c, Vector3& out) {
  if (c.property == AnimatedProperty::Active) {
    if (v.is_boolean()) out.x = v.get<bool>() ? 1.0f : 0.0f;
    else return "expected true or false";
    return {};
  }
  if (c.axis >= 0) {
    if (!v.is_number()) return "expected a number";
    out.x = v.get<float>();
    return {};
  }
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    return "expected [x, y, z]";
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  return {};
}

std::string ParseCurve(const Json& j, AnimationCurve& c) {
  if (!j.is_object()) return "expected an object";
  if (auto e = Unknown(j, {"path", "property", "keys"}); !e.empty()) return e;
  if (j.contains("path")) {
    if (!j["path"].is_string()) return "path: expected a child path";
    c.path = j["path"].get<std::string>();
  }
  if (!j.contains("property") || !j["property"].is_string()) return "property: expected a name";
  std::string prop = j["property"].get<std::string>();
  // Splits off an axis suffix: "localPosition.y" gives axis 1 and leaves "localPosition". The
  // property and axis must be settled before the keys are read, because ParseCurveValue checks
  // each value against them.
  if (prop.size() > 2 && prop[prop.size() - 2] == '.') {
    char a = prop.back();
    if (a < 'x' || a > 'z') return "property: the axis is .x, .y or .z";
    c.axis = a - 'x';
    prop.resize(prop.size() - 2);
  }
  // The active property takes no axis, so "active.x" ends in the error below.
  if (prop == "localPosition") c.property = AnimatedProperty::LocalPosition;
  else if (prop == "localRotation") c.property = AnimatedProperty::LocalRotation;
  else if (prop == "localScale") c.property = AnimatedProperty::LocalScale;
  else if (prop == "active" && c.axis < 0) c.property = AnimatedProperty::Active;
  else return "property: one of localPosition, localRotation, localScale (each also with .x/.y/.z), active";
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) return "keys: expected [[time, value], ...]";
  const Json& keys = j["keys"];
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string at = "keys[" + std::to_string(i) + "]";
    const Json& k = keys[i];
    if (!k.is_array() || k.size() != 2 || !k[0].is_number()) return at + ": expected [time, value]";
    float t = k[0].get<float>();
    if (!(t >= 0)) return at + ": the time cannot be negative";
    // Equal times are allowed and make a jump. With keys at 0, 1 and 1 holding 0, 5 and 9, the
    // value rises towards 5 and is 9 from time 1 on. Falling times are refused because Sample does
    // a binary search.
    if (!c.times.empty() && t < c.times.back()) return at + ": times must rise";
    Vector3 v;
    if (auto e = ParseCurveValue(k[1], c, v); !e.empty()) return at + ": " + e;
    c.times.push_back(t);
    c.values.push_back(v);
  }
  return {};
}

std::string ParseClip(const std::string& name, const Json& j, AnimationClip& clip) {
  clip.name = name;
  if (!j.is_object()) return "expected an object";
  if (auto e = Unknown(j, {"length", "loop", "events", "curves"}); !e.empty()) return e;
  std::string err;
  // The length is read before the events, since ParseEvent checks each event time against it.
  if (!ReadNumber(j, "length", clip.length, err) || !ReadBool(j, "loop", clip.loop, err)) return err;
  if (!(clip.length >= 0)) return "length: cannot be negative";
  // Looping playback divides by the length and takes a remainder with it, so 0 cannot be allowed.
  if (clip.loop && clip.length <= 0) return "length: a looping clip needs a length above 0";
  if (j.contains("events")) {
    if (!j["events"].is_array()) return "events: expected an array";
    for (std::size_t i = 0; i < j["events"].size(); ++i) {
      AnimationEvent e;
      if (auto m = ParseEvent(j["events"][i], clip.length, e); !m.empty())
        return "events[" + std::to_string(i) + "]: " + m;
      clip.events.push_back(std::move(e));
    }
    // FireEvents stops a loop's pass at the first event beyond the step, which needs the events in
    // time order. The stable sort makes events with the same time fire in the order they were
    // written.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  if (j.contains("curves")) {
    if (!j["curves"].is_array()) return "curves: expected an array";
    for (std::size_t i = 0; i < j["curves"].size(); ++i) {
      AnimationCurve c;
      if (auto m = ParseCurve(j["curves"][i], c); !m.empty()) return "curves[" + std::to_string(i) + "]: " + m;
      clip.curves.push_back(std::move(c));
    }
  }
  return {};
}

// Turns a condition such as {"int": "wave", "greater": 3} into a parameter index, a mode and a
// threshold, here Greater and 3. The parameters of c must have been parsed already, as the name is
// looked up there and its declared type must match the key that names it.
std::string ParseCondition(const Json& j, const AnimatorController& c, AnimatorCondition& out, bool& isTrigger) {
  if (!j.is_object()) return "expected an object";
  if (auto e = Unknown(j, {"trigger", "bool", "int", "float", "is", "equals", "notEquals", "greater", "less"});
      !e.empty())
    return e;
  const char* kinds[] = {"trigger", "bool", "int", "float"};
  const char* kind = nullptr;
  for (const char* k : kinds)
    if (j.contains(k)) {
      if (kind) return "a condition tests one parameter";
      kind = k;
    }
  if (!kind) return "expected one of \"trigger\", \"bool\", \"int\", \"float\" naming a parameter";
  if (!j[kind].is_string()) return std::string(kind) + ": expected a parameter name";
  const std::string pname = j[kind].get<std::string>();
  out.parameter = c.FindParameter(pname);
  if (out.parameter < 0) return "unknown parameter \"" + pname + "\"";
  AnimatorParameterType want;
  // The result needs no check, because kind is one of the four names ParameterType accepts.
  ParameterType(kind, want);
  AnimatorParameterType have = c.parameters[out.parameter].type;
  if (have != want) return "parameter \"" + pname + "\" is of type " + TypeName(have) + ", not " + kind;
  isTrigger = want == AnimatorParameterType::Trigger;
  // Checks the comparison keys against those that suit the parameter type. One outside the list is
  // an error, and when the list is not empty exactly one must be present, so "greater" together
  // with "less" is refused. A range therefore takes two conditions, which the transition joins
  // with "and". For a trigger the list is empty and no comparison may appear.
  auto only = [&](std::initializer_list<const char*> allowed) -> std::string {
    int n = 0;
    for (const char* k : {"is", "equals", "notEquals", "greater", "less"}) {
      if (!j.contains(k)) continue;
      if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return std::string(a) == k; }))
        return std::string(k) + ": does not apply to a " + kind;
      ++n;
    }
    if (allowed.size() > 0 && n != 1) {
      std::string names;
      for (const char* a : allowed) names += (names.empty() ? "" : ", ") + std::string(a);
      return std::string("expected one of ") + names;
    }
    return {};
  };
  switch (want) {
    case AnimatorParameterType::Trigger:
      out.mode = ConditionMode::If;
      return only({});
    case AnimatorParameterType::Bool:
      if (auto e = only({"is"}); !e.empty()) return e;
      if (!j["is"].is_boolean()) return "is: expected true or false";
      // A bool condition needs no threshold: "is" set to false becomes the IfNot mode.
      out.mode = j["is"].get<bool>() ? ConditionMode::If : ConditionMode::IfNot;
      return {};
    case AnimatorParameterType::Int:
      if (auto e = only({"equals", "notEquals", "greater", "less"}); !e.empty()) return e;
      for (auto [k, m] : {std::pair{"equals", ConditionMode::Equals}, std::pair{"notEquals", ConditionMode::NotEquals},
                          std::pair{"greater", ConditionMode::Greater}, std::pair{"less", ConditionMode::Less}})
        if (j.contains(k)) {
          if (!j[k].is_number_integer()) return std::string(k) + ": expected an integer";
          out.mode = m;
          out.threshold = static_cast<float>(j[k].get<int>());
        }
      return {};
    case AnimatorParameterType::Float:
      if (auto e = only({"greater", "less"}); !e.empty()) return e;
      for (auto [k, m] : {std::pair{"greater", ConditionMode::Greater}, std::pair{"less", ConditionMode::Less}})
        if (j.contains(k)) {
          if (!j[k].is_number()) return std::string(k) + ": expected a number";
          out.mode = m;
          out.threshold = j[k].get<float>();
        }
      return {};
  }
  return {};
}

// Resolves state and parameter names to indices, so both lists in c must be complete before this
// runs. The conditions may be empty when there is an exit time, and then the time alone decides.
std::string ParseTransition(const Json& j, const AnimatorController& c, AnimatorTransition& t) {
  if (!j.is_object()) return "expected an object";
  if (auto e = Unknown(j, {"from", "to", "conditions", "exitTime", "duration"}); !e.empty()) return e;
  if (!j.contains("from") || !j["from"].is_string()) return "from: expected a state name or \"any\"";
  const std::string from = j["from"].get<std::string>();
  // Index -1 stands for a transition that may start from any state. The word "any" is tested
  // before the state names, so it cannot name a particular source state.
  if (from == "any") t.from = -1;
  else if ((t.from = c.FindState(from)) < 0) return "from: unknown state \"" + from + "\"";
  if (!j.contains("to") || !j["to"].is_string()) return "to: expected a state name";
  const std::string to = j["to"].get<std::string>();
  if ((t.to = c.FindState(to)) < 0) return "to: unknown state \"" + to + "\"";
  std::string err;
  if (j.contains("exitTime")) {
    t.hasExitTime = true;
    if (!ReadNumber(j, "exitTime", t.exitTime, err)) return err;
    if (!(t.exitTime >= 0)) return "exitTime: cannot be negative";
  }
  if (!ReadNumber(j, "duration", t.duration, err)) return err;
  if (!(t.duration >= 0)) return "duration: cannot be negative";
  if (j.contains("conditions")) {
    if (!j["conditions"].is_array()) return "conditions: expected an array";
    for (std::size_t i = 0; i < j["conditions"].size(); ++i) {
      AnimatorCondition cond;
      bool trig = false;
      if (auto m = ParseCondition(j["conditions"][i], c, cond, trig); !m.empty())
        return "conditions[" + std::to_string(i) + "]: " + m;
      // Remembered for the whole transition, because TakeTransition lets an any-state transition
      // lead back into the current state just when it tests a trigger.
      t.testsTrigger = t.testsTrigger || trig;
      t.conditions.push_back(cond);
    }
  }
  // Without either it would be taken on every step.
  if (t.conditions.empty() && !t.hasExitTime) return "a transition needs conditions or an exitTime";
  return {};
}

}  // namespace

// Controller ---------------------------------------------------------------------------------

Vector3 AnimationCurve::Sample(float t) const {
  // An empty curve gives a zero vector, and times outside the keys hold the first or last value.
  // These early returns also guarantee that the search below finds a key on both sides of t.
  if (times.empty()) return {};
  if (t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  // upper_bound finds the first key later than t, so t lies between keys i - 1 and i. For times 0,
  // 1 and 3 and t = 1.5, i is 2 and f is (1.5 - 1) / (3 - 1) = 0.25.
  const std::size_t i = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  // On and off cannot be mixed, so the earlier key's value holds until the next key is reached.
  if (property == AnimatedProperty::Active) return values[i - 1];
  const float a = times[i - 1], b = times[i];
  const float f = b > a ? (t - a) / (b - a) : 1.0f;
  // Rotations are interpolated here as plain angles, component by component, so keys of 0 and 360
  // degrees give a full turn.
  return Vector3::LerpUnclamped(values[i - 1], values[i], f);
}

int AnimatorController::FindParameter(std::string_view n) const {
  auto it = parameterIndex_.find(std::string(n));
  return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindState(std::string_view n) const {
  auto it = stateIndex_.find(std::string(n));
  return it == stateIndex_.end() ? -1 : it->second;
}

// Returns null for a state index out of range as well as for a state that has no clip. The pointer
// leads into the controller's own list and is valid while the controller lives.
const AnimationClip* AnimatorController::ClipOf(int state) const {
  if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
  int c = states[state].clip;
  return c >= 0 ? &clips[c] : nullptr;
}

// Parses in order of dependence: states refer to clips, and transitions refer to states and
// parameters, each by index. c is filled as parsing goes on, so after an error it holds a partial
// controller that should not be played.
std::string ParseAnimatorController(const Json& j, AnimatorController& c) {
  if (!j.is_object()) return "expected an object";
  if (auto e = Unknown(j, {"parameters", "clips", "states", "default", "transitions"}); !e.empty()) return e;

  if (j.contains("parameters")) {
    if (!j["parameters"].is_object()) return "parameters: expected an object of names";
    for (auto it = j["parameters"].begin(); it != j["parameters"].end(); ++it) {
      if (it.key() == "comment") continue;
      AnimatorParameter p;
      if (auto e = ParseParameter(it.key(), it.value(), p); !e.empty()) return "parameters." + it.key() + ": " + e;
      // The index is taken before push_back, so it is the position the new entry is about to get.
      // Clips, states and transitions below follow the same order.
      c.parameterIndex_[p.name] = static_cast<int>(c.parameters.size());
      c.parameters.push_back(std::move(p));
    }
  }

  // Needed just while parsing: states keep the clip's index, and clips are not looked up by name
  // afterwards.
  std::unordered_map<std::string, int> clipIndex;
  if (j.contains("clips")) {
    if (!j["clips"].is_object()) return "clips: expected an object of names";
    for (auto it = j["clips"].begin(); it != j["clips"].end(); ++it) {
      if (it.key() == "comment") continue;
      AnimationClip clip;
      if (auto e = ParseClip(it.key(), it.value(), clip); !e.empty()) return "clips." + it.key() + ": " + e;
      clipIndex[clip.name] = static_cast<int>(c.clips.size());
      c.clips.push_back(std::move(clip));
    }
  }

  if (!j.contains("states") || !j["states"].is_object()) return "states: expected an object of names";
  for (auto it = j["states"].begin(); it != j["states"].end(); ++it) {
    if (it.key() == "comment") continue;
    const std::string where = "states." + it.key();
    const Json& s = it.value();
    if (!s.is_object()) return where + ": expected an object";
    if (auto e = Unknown(s, {"clip", "speed", "loop"}); !e.empty()) return where + ": " + e;
    AnimatorState st;
    st.name = it.key();
    if (s.contains("clip")) {
      if (!s["clip"].is_string()) return where + ".clip: expected a clip name";
      auto ci = clipIndex.find(s["clip"].get<std::string>());
      if (ci == clipIndex.end()) return where + ".clip: unknown clip \"" + s["clip"].get<std::string>() + "\"";
      st.clip = ci->second;
      // The state starts with its clip's loop setting, and the state's own "loop" key, read below,
      // can override it. The assignment must therefore come before ReadBool.
      st.loop = c.clips[st.clip].loop;
    }
    std::string err;
    if (!ReadNumber(s, "speed", st.speed, err) || !ReadBool(s, "loop", st.loop, err)) return Prefixed(where, err);
    if (!(st.speed >= 0)) return where + ".speed: cannot be negative";
    // Repeats the clip's length check, because a state can turn looping on for a clip that does
    // not loop itself and may have length 0, or for no clip at all.
    if (st.loop && (st.clip < 0 || c.clips[st.clip].length <= 0))
      return where + ".loop: a looping state needs a clip with a length above 0";
    c.stateIndex_[st.name] = static_cast<int>(c.states.size());
    c.states.push_back(std::move(st));
  }
  if (c.states.empty()) return "states: a controller needs at least one state";

  // The entry state may be left out just when there is a single state, where no choice is needed.
  if (j.contains("default")) {
    if (!j["default"].is_string()) return "default: expected a state name";
    c.defaultState = c.FindState(j["default"].get<std::string>());
    if (c.defaultState < 0) return "default: unknown state \"" + j["default"].get<std::string>() + "\"";
  } else if (c.states.size() > 1) {
    return "default: name the entry state";
  }

  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) return "transitions: expected an array";
    for (std::size_t i = 0; i < j["transitions"].size(); ++i) {
      AnimatorTransition t;
      if (auto e = ParseTransition(j["transitions"][i], c, t); !e.empty())
        return "transitions[" + std::to_string(i) + "]: " + e;
      // File order is priority: the index lists built here are searched from the front, and the
      // first transition that is ready wins.
      const int index = static_cast<int>(c.transitions.size());
      if (t.from < 0) c.anyTransitions.push_back(index);
      else c.states[t.from].transitions.push_back(index);
      c.transitions.push_back(std::move(t));
    }
  }
  return {};
}

namespace {
void InstallAnimatorKind(AssetStore& store) { store.RegisterKind<AnimatorController>(&ParseAnimatorController); }
// Initialising this constant is what hands the installer to AssetStore; its value has no further
// use.
const bool kAnimatorKindInstalled = AssetStore::AddStandardKind(&InstallAnimatorKind);
}  // namespace

// Animator -----------------------------------------------------------------------------------

const std::string Animator::kNoState;

// The controller is exposed as a plain field, so it can change without any setter running;
// EnsureController notices that later. Registering the two trigger methods lets them be found by
// name, as CallEvent does for animation events.
void Animator::Reflect(TypeBuilder<Animator>& r) {
  r.Field("controller", &Animator::controller);
  r.Field("speed", &Animator::speed).Min(0);
  r.Field("avatar", &Animator::avatar);
  r.Field("unscaledTime", &Animator::unscaledTime);
  r.Method("SetTrigger", &Animator::SetTrigger);
  r.Method("ResetTrigger", &Animator::ResetTrigger);
}

void Animator::Awake() {
  (void)kAnimatorKindInstalled;
  AnimatorSystem::Of(world()).Register(*this);
}

void Animator::OnEnable() {
  // Reactivating the object starts the machine afresh; re-enabling the component resumes.
  if (resetOnEnable_) {
    resetOnEnable_ = false;
    ResetMachine();
  }
}

void Animator::OnDisable() {
  // If the object is still active in the hierarchy, just the component was switched off, and its
  // state, time and parameters are kept for when it comes back.
  if (!gameObject().activeInHierarchy()) resetOnEnable_ = true;
}

void Animator::OnDestroy() {
  // TryGet is used here because AnimatorSystem::Of would install a new system if there were none.
  if (auto* s = world().TryGet<AnimatorSystem>()) s->Unregister(*this);
}

// Brings ctrl_, the controller in use, in line with the public field and restarts the machine when
// they differ. Public calls go through here first, so a newly assigned controller takes effect at
// the first call or step after the assignment. Returns false when there is nothing to play.
bool Animator::EnsureController() {
  if (controller != ctrl_) {
    ctrl_ = controller;
    ResetMachine();
  }
  return ctrl_ && state_ >= 0;
}

// Drops everything that belongs to the previous run, then enters the default state without a
// blend. With no controller it stops early and leaves state_ at -1, which the other methods read
// as "not playing". No event fires here; those at the start of the default state wait for Advance.
void Animator::ResetMachine() {
  params_.clear();
  state_ = -1;
  bound_.clear();
  blendFrom_.clear();
  blendLeft_ = blendLength_ = 0;
  time_ = 0;
  if (!ctrl_) return;
  params_.resize(ctrl_->parameters.size());
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const AnimatorParameter& p = ctrl_->parameters[i];
    // Each parameter fills all three forms from its one default: 3 gives f = 3, i = 3 and b =
    // true. Which form counts later depends on the declared type.
    params_[i].f = p.defaultValue;
    params_[i].i = static_cast<int>(p.defaultValue);
    params_[i].b = p.defaultValue != 0;
  }
  Enter(ctrl_->defaultState, 0, 0);
}

float Animator::ClipLength() const {
  const AnimationClip* c = ctrl_ ? ctrl_->ClipOf(state_) : nullptr;
  return c ? c->length : 0.0f;
}

bool Animator::Looping() const { return ctrl_ && state_ >= 0 && ctrl_->states[state_].loop; }

// Counts loops as well, since time_ is not wrapped: 2.25 means a quarter into the third loop. A
// state that does not loop also runs past 1. Without a clip, or with one of length 0, the state
// counts as finished from the start.
float Animator::normalizedTime() const {
  const float length = ClipLength();
  if (state_ < 0) return 0;
  return length > 0 ? static_cast<float>(time_ / length) : 1.0f;
}

// Starts a state and prepares its curves. Targets are looked up by path once here, so children
// added or renamed later are not picked up until the next entry. With a blend, the present pose of
// each target is kept as a fixed starting point; the old clip does not play on, and a blend that
// is cut short continues from wherever the targets stand.
void Animator::Enter(int state, float normalizedTime, float blend) {
  state_ = state;
  // Raised on re-entry of the same state too, so that code running across a callback can tell that
  // the state was started again.
  ++serial_;
  entering_ = true;
  // ClipLength looks at state_, so the new state must be set first. A normalized time of 0.5 in a
  // clip of 2 seconds starts at 1 second, and negative values start at 0.
  time_ = static_cast<double>(std::max(0.0f, normalizedTime)) * ClipLength();
  const AnimationClip* clip = ctrl_->ClipOf(state);
  const std::size_t n = clip ? clip->curves.size() : 0;
  bound_.assign(n, nullptr);
  blendFrom_.assign(blend > 0 ? n : 0, Pose{});
  blendLeft_ = blendLength_ = blend > 0 ? blend : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const AnimationCurve& c = clip->curves[i];
    Transform* t = c.path.empty() ? &transform() : transform().Find(c.path);
    if (!t) {
      // The slot in bound_ stays null, and ApplyCurves skips it while the other curves play.
      WarnOnce("path:" + c.path, gameObject().path() + ": Animator clip \"" + clip->name + "\" animates \"" + c.path +
                                     "\", which is not a child of this object");
      continue;
    }
    bound_[i] = Ref<Transform>(t);
    if (blend <= 0) continue;
    Pose& p = blendFrom_[i];
    Vector3 v;
    switch (c.property) {
      case AnimatedProperty::LocalPosition: v = t->localPosition(); break;
      case AnimatedProperty::LocalRotation:
        // Both forms are kept because a single-axis curve blends by angle and a whole rotation
        // blends by quaternion.
        v = t->localEulerAngles();
        p.q = t->localRotation();
        break;
      case AnimatedProperty::LocalScale: v = t->localScale(); break;
      case AnimatedProperty::Active: break;
    }
    // A single-axis start value goes into x, the same place where the parser puts the key values.
    p.v = c.axis >= 0 ? Vector3{v[c.axis], 0, 0} : v;
  }
}

// Bools and triggers are read from b, equality compares whole numbers, and the ordered modes are
// strict, so "greater 3" does not hold at 3. The parser pairs modes with types, which is why the
// modes that test flags or equality need no type check here.
bool Animator::Holds(const AnimatorCondition& c) const {
  const ParamValue& v = params_[c.parameter];
  const bool isInt = ctrl_->parameters[c.parameter].type == AnimatorParameterType::Int;
  const float x = isInt ? static_cast<float>(v.i) : v.f;
  switch (c.mode) {
    case ConditionMode::If: return v.b;
    case ConditionMode::IfNot: return !v.b;
    case ConditionMode::Equals: return v.i == static_cast<int>(c.threshold);
    case ConditionMode::NotEquals: return v.i != static_cast<int>(c.threshold);
    case ConditionMode::Greater: return x > c.threshold;
    case ConditionMode::Less: return x < c.threshold;
  }
  return false;
}

bool Animator::TakeTransition() {
  const AnimatorController& c = *ctrl_;
  auto ready = [&](const AnimatorTransition& t) {
    // Without this, an any-state transition whose bool stays true would restart its target on
    // every step. A transition that tests a trigger may re-enter, because taking it uses the
    // trigger up.
    if (t.from < 0 && t.to == state_ && !t.testsTrigger) return false;
    if (t.hasExitTime) {
      float nt = normalizedTime();
      // In a looping state an exit time below 1 is measured within the current loop: at 2.25 loops
      // an exit time of 0.9 compares with 0.25 and waits. From 1 upwards it compares with the
      // total, so 1.5 is ready once one and a half loops have passed.
      if (Looping() && t.exitTime < 1) nt -= std::floor(nt);
      if (nt + kTimeEpsilon < t.exitTime) return false;
    }
    return std::all_of(t.conditions.begin(), t.conditions.end(), [&](const AnimatorCondition& k) { return Holds(k); });
  };
  auto take = [&](const AnimatorTransition& t) {
    // Just the triggers this transition tested are used up. Others stay set until a transition
    // that tests them is taken or something clears them.
    for (const AnimatorCondition& k : t.conditions)
      if (c.parameters[k.parameter].type == AnimatorParameterType::Trigger) params_[k.parameter].b = false;
    Enter(t.to, 0, t.duration);
  };
  // Any-state transitions go first, so they win over the current state's own when both are ready.
  for (int i : c.anyTransitions)
    if (ready(c.transitions[i])) {
      take(c.transitions[i]);
      return true;
    }
  for (int i : c.states[state_].transitions)
    if (ready(c.transitions[i])) {
      take(c.transitions[i]);
      return true;
    }
  return false;
}

void Animator::Advance(float dt) {
  if (!EnsureController()) return;
  // Callbacks below may swap the controller; keep this one alive until the step is done.
  const std::shared_ptr<AnimatorController> keep = ctrl_;
  // Held separately because a callback may destroy this Animator, after which its members must not
  // be read.
  const std::shared_ptr<Lifetime> life = lifetime();
  // Runs before the clock moves and also when dt is 0, so a parameter can still switch states
  // while time stands still. The step below then uses the speed of the state just entered. The
  // serial is read afterwards, so this transition does not look like an interruption to
  // FireEvents.
  TakeTransition();
  const unsigned serial = serial_;
  const double step = static_cast<double>(std::max(0.0f, dt)) * std::max(0.0f, speed) * ctrl_->states[state_].speed;
  const double from = time_;
  time_ += step;
  const bool inclusive = entering_;
  // Cleared before the events fire. If a callback enters another state, Enter sets the mark again,
  // and it survives until the next step, where events at that state's start can fire.
  entering_ = false;
  FireEvents(from, time_, inclusive, serial);
  // The alive test has to come first, since the others read members. A callback that merely
  // switched the state passes, and the curves of the new state are applied at its starting time.
  if (!life->alive || !isActiveAndEnabled() || !ctrl_ || state_ < 0) return;
  // Blends run on the same scaled clock as the clip: at speed 2, a duration of 0.5 is over after
  // 0.25 seconds of frame time.
  if (blendLeft_ > 0) blendLeft_ = static_cast<float>(std::max(0.0, blendLeft_ - step));
  ApplyCurves();
}

// Fires the events in the stretch from one clock value to the next, excluding the start unless the
// state was just entered, so an event on the border between two steps fires once. For an event at
// 0.5 and a step ending at 0.499999, the tolerance fires it now, and the next step skips it
// because 0.5 is not above 0.500009.
void Animator::FireEvents(double from, double to, bool inclusive, unsigned serial) {
  const AnimationClip* clip = ctrl_->ClipOf(state_);
  if (!clip || clip->events.empty()) return;
  const std::shared_ptr<Lifetime> life = lifetime();
  // Stops when a callback ends this state, this Animator or its object.
  auto stillHere = [&] { return life->alive && serial == serial_ && isActiveAndEnabled(); };
  auto due = [&](double at) {
    return (inclusive ? at + kTimeEpsilon >= from : at > from + kTimeEpsilon) && at <= to + kTimeEpsilon;
  };
  const double length = clip->length;
  // The clock keeps running past the end of the clip, so each event is passed once and does not
  // come due again.
  if (!Looping()) {
    for (const AnimationEvent& e : clip->events) {
      if (!due(e.time)) continue;
      CallEvent(e);
      if (!stillHere()) return;
    }
    return;
  }
  // Numbers the loops the step touches. With length 1 and a step from 0.9 to 2.1 these are 0, 1
  // and 2: the end of the first, all of the second and the start of the third. Subtracting the
  // tolerance keeps the earlier loop in view when the step starts on a border.
  long long first = static_cast<long long>(std::floor((from - kTimeEpsilon) / length));
  long long last = static_cast<long long>(std::floor((to + kTimeEpsilon) / length));
  // After an extreme step the oldest loops are dropped and the latest ones still fire.
  first = std::max(first, last - kMaxLoopsPerStep);
  // At the very start the subtraction above gives loop -1, which does not exist.
  for (long long k = std::max(0LL, first); k <= last; ++k)
    for (const AnimationEvent& e : clip->events) {
      const double at = static_cast<double>(k) * length + e.time;
      if (at > to + kTimeEpsilon) break;
      if (!due(at)) continue;
      CallEvent(e);
      if (!stillHere()) return;
    }
}

void Animator::CallEvent(const AnimationEvent& e) {
  // Receivers are collected before any is called, because a called method may add or destroy
  // components while the list is being walked. Each reference is resolved again just before its
  // call, and those that are gone are skipped.
  std::vector<Ref<Component>> receivers;
  for (Component* c : gameObject().GetComponents<Component>())
    if (c->type().FindMethod(e.function)) receivers.emplace_back(c);
  if (receivers.empty()) {
    WarnOnce("event:" + e.function,
             gameObject().path() + ": animation event \"" + e.function + "\" has no receiver on this object");
    return;
  }
  for (auto& r : receivers)
    if (Component* c = r.get()) c->CallMethod(e.function, e.arg);
}

void Animator::ApplyCurves() {
  const AnimationClip* clip = ctrl_->ClipOf(state_);
  if (!clip || clip->curves.empty()) return;
  // Needed after SetActive below, whose hooks may run game code. If that code enters a state,
  // bound_ and blendFrom_ are rebuilt for another clip, and carrying on would pair the old curves
  // with the new targets.
  const std::shared_ptr<Lifetime> life = lifetime();
  const unsigned serial = serial_;
  const double length = clip->length;
  // Looping states wrap the clock into the clip, and others hold the last pose. The remainder is
  // well defined because the parser refuses a looping state whose clip has no length.
  const float local = static_cast<float>(Looping() ? std::fmod(time_, length) : std::min(time_, length));
  // Weight of the clip against the starting pose: with a blend of 0.5 and 0.2 left, it is 1 - 0.2
  // / 0.5 = 0.6. It is 1 when there is no blend or the blend is over.
  const float w = blendLength_ > 0 && blendLeft_ > 0 ? 1.0f - blendLeft_ / blendLength_ : 1.0f;
  const bool blending = w < 1.0f && blendFrom_.size() == bound_.size();
  for (std::size_t i = 0; i < bound_.size(); ++i) {
    Transform* t = bound_[i].get();
    if (!t) continue;
    const AnimationCurve& c = clip->curves[i];
    Vector3 v = c.Sample(local);
    const Pose* from = blending ? &blendFrom_[i] : nullptr;
    switch (c.property) {
      case AnimatedProperty::LocalPosition:
      case AnimatedProperty::LocalScale: {
        const bool pos = c.property == AnimatedProperty::LocalPosition;
        // The present value is read first so that a single-axis curve changes its own component
        // and keeps the other two. Separate .x and .y curves on one target therefore add up.
        Vector3 cur = pos ? t->localPosition() : t->localScale();
        if (c.axis >= 0) {
          cur[c.axis] = from ? Mathf::LerpUnclamped(from->v.x, v.x, w) : v.x;
        } else {
          cur = from ? Vector3::LerpUnclamped(from->v, v, w) : v;
        }
        if (pos) t->SetLocalPosition(cur);
        else t->SetLocalScale(cur);
        break;
      }
      case AnimatedProperty::LocalRotation:
        if (c.axis >= 0) {
          Vector3 e = t->localEulerAngles();
          // DeltaAngle goes the short way round: from 350 to 10 degrees the difference is 20, so
          // halfway the angle is 360 and not 180.
          e[c.axis] = from ? from->v.x + Mathf::DeltaAngle(from->v.x, v.x) * w : v.x;
          t->SetLocalRotation(Quaternion::Euler(e));
        } else {
          Quaternion q = Quaternion::Euler(v);
          t->SetLocalRotation(from ? Quaternion::Slerp(from->q, q, w).normalized() : q);
        }
        break;
      case AnimatedProperty::Active: {
        // Active is not blended; it takes the clip's value from the first step of the state.
        // SetActive is called just when the value differs, which spares the target repeated
        // activation calls.
        const bool on = v.x >= 0.5f;
        if (t->gameObject().activeSelf() != on) {
          t->gameObject().SetActive(on);
          // Activation hooks may end this Animator or switch its state.
          if (!life->alive || serial != serial_) return;
        }
        break;
      }
    }
  }
}

void Animator::WarnOnce(const std::string& key, const std::string& message) {
  // insert reports whether the key was new, so each key is logged once per Animator. Prefixes such
  // as "param:" and "state:" keep a parameter and a state of the same name apart, while the calls
  // made without a controller share the empty key and give one message between them.
  if (warned_.insert(key).second) log::Warn("{}", message);
}

// Finds the value behind a name for the setters and getters, or returns null after a warning, in
// which case setters do nothing and getters give false or 0. The pointer leads into params_ and
// must not be kept, because ResetMachine rebuilds that list.
Animator::ParamValue* Animator::Param(const std::string& name, AnimatorParameterType want, const char* what) {
  if (!EnsureController()) {
    WarnOnce("", gameObject().path() + ": Animator has no controller; " + what + " \"" + name + "\" ignored");
    return nullptr;
  }
  const int i = ctrl_->FindParameter(name);
  if (i < 0) {
    WarnOnce("param:" + name, gameObject().path() + ": Animator controller \"" + ctrl_->name +
                                  "\" has no parameter \"" + name + "\"");
    return nullptr;
  }
  const AnimatorParameterType have = ctrl_->parameters[i].type;
  const auto flag = [](AnimatorParameterType t) {
    return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
  };
  // Bools and triggers stand in for each other, since both live in b: SetBool works on a trigger
  // and SetTrigger on a bool. Int and float use separate fields, so mixing those two is refused.
  if (have != want && !(flag(have) && flag(want))) {
    WarnOnce("type:" + name, gameObject().path() + ": Animator parameter \"" + name + "\" is of type " +
                                 TypeName(have) + ", not " + TypeName(want));
    return nullptr;
  }
  return &params_[i];
}

void Animator::SetTrigger(const std::string& name) {
  // Setting the flag does not switch states by itself; Advance tests it on the next step. Setting
  // it twice before then counts once.
  if (ParamValue* p = Param(name, AnimatorParameterType::Trigger, "trigger")) p->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (ParamValue* p = Param(name, AnimatorParameterType::Trigger, "trigger")) p->b = false;
}
void Animator::SetBool(const std::string& name, bool value) {
  if (ParamValue* p = Param(name, AnimatorParameterType::Bool, "bool")) p->b = value;
}
bool Animator::GetBool(const std::string& name) {
  ParamValue* p = Param(name, AnimatorParameterType::Bool, "bool");
  return p && p->b;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (ParamValue* p = Param(name, AnimatorParameterType::Int, "int")) p->i = value;
}
int Animator::GetInteger(const std::string& name) {
  ParamValue* p = Param(name, AnimatorParameterType::Int, "int");
  return p ? p->i : 0;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (ParamValue* p = Param(name, AnimatorParameterType::Float, "float")) p->f = value;
}
float Animator::GetFloat(const std::string& name) {
  ParamValue* p = Param(name, AnimatorParameterType::Float, "float");
  return p ? p->f : 0.0f;
}

// Cuts straight to the state, ending any blend, and restarts it when it is already playing. The
// transforms change at the next step, and a transition that is ready by then is taken first.
void Animator::Play(const std::string& state, float normalizedTime) {
  if (!EnsureController()) {
    WarnOnce("", gameObject().path() + ": Animator has no controller; Play \"" + state + "\" ignored");
    return;
  }
  const int s = ctrl_->FindState(state);
  if (s < 0) {
    WarnOnce("state:" + state, gameObject().path() + ": Animator controller \"" + ctrl_->name + "\" has no state \"" +
                                   state + "\"");
    return;
  }
  Enter(s, normalizedTime, 0);
}

bool Animator::HasState(const std::string& state) {
  // The result is not needed, but the call makes the search run on the controller assigned last.
  EnsureController();
  return ctrl_ && ctrl_->FindState(state) >= 0;
}

const std::shared_ptr<AnimatorController>& Animator::runtimeAnimatorController() {
  EnsureController();
  return ctrl_;
}

// An empty name removes the controller, while a name that cannot be loaded leaves the present one
// playing and logs the reason.
void Animator::SetRuntimeAnimatorController(const std::string& name) {
  if (name.empty()) return SetRuntimeAnimatorController(std::shared_ptr<AnimatorController>());
  std::string err;
  auto c = world().assets().Find<AnimatorController>(name, err);
  if (!c) {
    log::Warn("{}: Animator cannot use controller: {}", gameObject().path(), err);
    return;
  }
  SetRuntimeAnimatorController(std::move(c));
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> c) {
  controller = std::move(c);
  // A swap restarts even when the same controller is set again, as a fresh assignment does.
  ctrl_ = controller;
  // Parameters go back to their defaults here, so values meant for the new controller must be set
  // after the swap.
  ResetMachine();
}

// Returns a reference to the name inside the controller, so copy it if it has to outlive a swap.
// Without a state it refers to the shared kNoState.
const std::string& Animator::currentStateName() {
  EnsureController();
  return ctrl_ && state_ >= 0 ? ctrl_->states[state_].name : kNoState;
}

SG_REGISTER_COMPONENT(Animator)

// System -------------------------------------------------------------------------------------

AnimatorSystem& AnimatorSystem::Of(World& world) {
  // The system is installed when the first Animator asks for it.
  if (auto* s = world.TryGet<AnimatorSystem>()) return *s;
  return world.Install(std::make_unique<AnimatorSystem>());
}

void AnimatorSystem::Register(Animator& a) {
  // An Animator whose slot already points back to it is registered, so a second call changes
  // nothing. The range test comes first because slot_ may hold a value that is not an index into
  // this list.
  if (a.slot_ < animators_.size() && animators_[a.slot_] == &a) return;
  a.slot_ = animators_.size();
  animators_.push_back(&a);
  ++live_;
}

void AnimatorSystem::Unregister(Animator& a) {
  if (a.slot_ >= animators_.size() || animators_[a.slot_] != &a) return;
  // The entry is set to null and not erased, because this can run from a callback while Update
  // walks the list, and erasing would shift the entries behind it. The invalid slot makes a
  // repeated call return at the test above.
  animators_[a.slot_] = nullptr;
  a.slot_ = static_cast<std::size_t>(-1);
  --live_;
  holes_ = true;
}

void AnimatorSystem::Update(World& world) {
  if (holes_) {
    // Closes the gaps before any Animator runs, when no index is in use. Every slot_ must then be
    // renewed, or Unregister would miss entries that moved.
    std::erase(animators_, nullptr);
    for (std::size_t i = 0; i < animators_.size(); ++i) animators_[i]->slot_ = i;
    holes_ = false;
  }
  const float scaled = world.time().deltaTime;
  const float real = world.time().unscaledDeltaTime;
  // Animators that wake during this pass join it next frame.
  const std::size_t n = animators_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Read by index on each turn, because an Animator that wakes may make the vector grow and move
    // its storage. Null marks one that was destroyed earlier in this pass.
    Animator* a = animators_[i];
    if (a && a->isActiveAndEnabled()) a->Advance(a->unscaledTime ? real : scaled);
  }
}

}  // namespace sg
