/*
 * Plays back a JSON timeline of touches and keys as input events. Parsing checks the whole
 * timeline before playback, stops at the first problem and yields steps in time order; Poll relies
 * on that order and walks them with a cursor, so each step is played once. A drag is the one step
 * that lasts: it moves from the step list to drags_ and sends events on each later Poll until its
 * duration has passed.
 */
#include "platform/scripted_input.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/load_context.h"

namespace sg {
namespace {

// A frame whose clock reads a hair under an event's time still takes it.
constexpr double kTimeEpsilon = 1e-6;
constexpr int kMaxFinger = 9;

struct ActionKey {
  const char* name;
  ScriptedInput::Action action;
};
// The names are the JSON keys of an event. A new action also needs a case in Track and in Poll,
// and a place in the message ReadEvent gives when no action is found.
constexpr ActionKey kActions[] = {
    {"down", ScriptedInput::Action::Down},       {"move", ScriptedInput::Action::Move},
    {"up", ScriptedInput::Action::Up},           {"cancel", ScriptedInput::Action::Cancel},
    {"tap", ScriptedInput::Action::Tap},         {"drag", ScriptedInput::Action::Drag},
    {"key", ScriptedInput::Action::Key},         {"keyDown", ScriptedInput::Action::KeyDown},
    {"keyUp", ScriptedInput::Action::KeyUp},
};

// Reads one timeline and is then spent, since the fingers, keys and drags it follows are not
// reset. It refers to the file name and the parsed JSON without copying them, so both must outlive
// it.
class TimelineParser {
 public:
  TimelineParser(const std::string& file, const ParsedJson& pj) : file_(file), pj_(pj) {}

  Result<std::vector<ScriptedInput::Step>> Run() {
    const Json& doc = pj_.doc;
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
      return MakeError(file_ + ":" + std::to_string(pj_.lines.LineOf("")) +
                       ": expected {\"events\": [{\"t\": seconds, \"down\": [x, y]}, ...]}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "events")
        return MakeError(file_ + ":" + std::to_string(pj_.lines.LineOf("/" + it.key())) + ": unknown key \"" +
                         it.key() + "\"");
    const Json& events = doc["events"];
    std::vector<ScriptedInput::Step> steps;
    for (std::size_t i = 0; i < events.size(); ++i) {
      index_ = i;
      ScriptedInput::Step s;
      if (!ReadEvent(events[i], s)) return MakeError(error_);
      // Equal times are allowed and keep their file order; 2.0 followed by 1.5 is refused. Poll
      // stops at the first step that is not due, so an earlier step behind a later one would be
      // played late. Track needs the order as well, to know which drags are over.
      if (!steps.empty() && s.t < steps.back().t)
        return Fail("/t", "t " + Num(s.t) + " is earlier than the event before (" + Num(steps.back().t) + ")");
      if (!Track(s)) return MakeError(error_);
      steps.push_back(s);
    }
    return steps;
  }

 private:
  // Stream output keeps times short in messages: 1.5 stays "1.5", where std::to_string would give
  // "1.500000".
  static std::string Num(double v) {
    std::ostringstream ss;
    ss << v;
    return ss.str();
  }

  // Builds the place of a value for the line lookup, such as "/events/3/t" for the time of the
  // fourth event.
  std::string Pointer(const std::string& sub) const { return "/events/" + std::to_string(index_) + sub; }

  // Leaves the message in error_ as well as returning it: Run returns the result directly, while
  // the bool readers go through Bad and let Run pick the message up from error_.
  Error Fail(const std::string& sub, const std::string& what) {
    error_ = file_ + ":" + std::to_string(pj_.lines.LineOf(Pointer(sub))) + ": events[" + std::to_string(index_) +
             "]: " + what;
    return MakeError(error_);
  }
  bool Bad(const std::string& sub, const std::string& what) {
    Fail(sub, what);
    return false;
  }

  bool ReadPosition(const Json& j, const std::string& sub, Vector2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
      return Bad(sub, "expected a screen position [x, y] in pixels");
    double x = j[0].get<double>(), y = j[1].get<double>();
    // Checked as double, before the conversion to float. Exactly 1e6 in either direction is still
    // accepted.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
      return Bad(sub, "position out of range");
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
  }

  bool ReadKey(const Json& j, const std::string& sub, KeyCode& out) {
    if (!j.is_string()) return Bad(sub, "expected a key name such as \"n\", \"space\" or \"left\"");
    if (!ParseKey(j.get<std::string>(), out)) return Bad(sub, "unknown key \"" + j.get<std::string>() + "\"");
    return true;
  }

  // First finds the single action among the keys, then reads the finger, then the action's value
  // in the form that action needs. Step fields the event does not give keep their defaults.
  bool ReadEvent(const Json& e, ScriptedInput::Step& s) {
    if (!e.is_object()) return Bad("", "expected an object such as {\"t\": 1.0, \"tap\": [270, 480]}");
    if (!e.contains("t") || !e["t"].is_number()) return Bad("", "needs a time \"t\" in seconds");
    s.t = e["t"].get<double>();
    if (!std::isfinite(s.t) || s.t < 0) return Bad("/t", "t must be a time of 0 or more seconds");

    const char* actionName = nullptr;
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& k = it.key();
      if (k == "t" || k == "finger") continue;
      const ActionKey* found = nullptr;
      for (const ActionKey& a : kActions)
        if (k == a.name) found = &a;
      if (!found) return Bad("/" + k, "unknown key \"" + k + "\"");
      // A second action is refused because a step holds only one; two things at the same moment
      // are written as two events with the same t.
      if (actionName) return Bad("/" + k, std::string("one action per event (has \"") + actionName + "\" and \"" + k + "\")");
      actionName = found->name;
      s.action = found->action;
    }
    if (!actionName) return Bad("", "needs an action: down, move, up, cancel, tap, drag, key, keyDown or keyUp");

    using A = ScriptedInput::Action;
    const bool isKey = s.action == A::Key || s.action == A::KeyDown || s.action == A::KeyUp;
    if (e.contains("finger")) {
      if (isKey) return Bad("/finger", "a key event has no finger");
      const Json& f = e["finger"];
      // Compared as a 64-bit number, so a huge value is refused here and cannot wrap into the
      // valid range when it is narrowed to int.
      if (!f.is_number_integer() || f.get<std::int64_t>() < 0 || f.get<std::int64_t>() > kMaxFinger)
        return Bad("/finger", "finger must be an integer from 0 to " + std::to_string(kMaxFinger));
      s.finger = static_cast<int>(f.get<std::int64_t>());
    }
    const std::string sub = std::string("/") + actionName;
    const Json& v = e[actionName];
    if (isKey) return ReadKey(v, sub, s.key);
    if (s.action != A::Drag) return ReadPosition(v, sub, s.position);

    if (!v.is_object()) return Bad(sub, "expected {\"from\": [x, y], \"to\": [x, y], \"duration\": seconds}");
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it.key() != "from" && it.key() != "to" && it.key() != "duration")
        return Bad(sub + "/" + it.key(), "unknown key \"" + it.key() + "\"");
    if (!v.contains("from") || !v.contains("to") || !v.contains("duration"))
      return Bad(sub, "a drag needs from, to and duration");
    if (!ReadPosition(v["from"], sub + "/from", s.position) || !ReadPosition(v["to"], sub + "/to", s.to)) return false;
    // Has to be above 0 because Poll divides by it; written as !(x > 0), the test would refuse NaN
    // too. The upper limit is 3600, inclusive.
    if (!v["duration"].is_number() || !(v["duration"].get<double>() > 0) || v["duration"].get<double>() > 3600)
      return Bad(sub + "/duration", "duration must be a number of seconds above 0");
    s.duration = v["duration"].get<float>();
    return true;
  }

  // Follows which fingers and keys are down, so a timeline cannot lift what it never pressed.
  bool Track(const ScriptedInput::Step& s) {
    using A = ScriptedInput::Action;
    // Forgets drags that are over by this step's time. A drag at t=1 lasting 0.5 holds its finger
    // until 1.5, and an event at 1.5 may already use that finger again.
    for (auto it = dragUntil_.begin(); it != dragUntil_.end();)
      it = it->second <= s.t + kTimeEpsilon ? dragUntil_.erase(it) : std::next(it);
    const std::string f = "finger " + std::to_string(s.finger);
    auto dragging = dragUntil_.find(s.finger);
    bool isTouch = s.action != A::Key && s.action != A::KeyDown && s.action != A::KeyUp;
    // Key steps are let through, because their finger number is only the default and says nothing
    // about a touch.
    if (isTouch && dragging != dragUntil_.end())
      return Bad("", f + " is dragging until t=" + Num(dragging->second));
    bool down = fingersDown_.count(s.finger) > 0;
    switch (s.action) {
      case A::Down:
        if (down) return Bad("", f + " is already down");
        fingersDown_.insert({s.finger, true});
        break;
      // A tap presses and lifts within one step, so it needs a free finger but leaves no trace in
      // fingersDown_. The same holds for "key" and keysDown_.
      case A::Tap:
        if (down) return Bad("", f + " is already down");
        break;
      case A::Drag:
        if (down) return Bad("", f + " is already down");
        dragUntil_[s.finger] = s.t + s.duration;
        break;
      case A::Move:
        if (!down) return Bad("", f + " is not down");
        break;
      case A::Up:
      case A::Cancel:
        if (!down) return Bad("", f + " is not down");
        fingersDown_.erase(s.finger);
        break;
      case A::Key:
      case A::KeyDown:
        if (keysDown_.count(static_cast<int>(s.key))) return Bad("", std::string("key ") + KeyName(s.key) + " is already down");
        if (s.action == A::KeyDown) keysDown_.insert({static_cast<int>(s.key), true});
        break;
      case A::KeyUp:
        if (!keysDown_.count(static_cast<int>(s.key))) return Bad("", std::string("key ") + KeyName(s.key) + " is not down");
        keysDown_.erase(static_cast<int>(s.key));
        break;
    }
    return true;
  }

  const std::string& file_;
  const ParsedJson& pj_;
  std::size_t index_ = 0;
  std::string error_;
  // Used as sets: being in the map means down, and the bool is not read.
  std::map<int, bool> fingersDown_, keysDown_;
  std::map<int, double> dragUntil_;
};

}  // namespace

Result<std::unique_ptr<ScriptedInput>> ScriptedInput::Parse(std::string_view text, const std::string& file) {
  ParsedJson pj;
  std::string err;
  if (!ParseJsonWithLines(text, file, pj, err)) return MakeError(err);
  auto steps = TimelineParser(file, pj).Run();
  if (!steps) return MakeError(steps.error());
  // The steps hold their own values, so the parsed JSON may go once they are handed over.
  return std::make_unique<ScriptedInput>(std::move(steps).value());
}

Result<std::unique_ptr<ScriptedInput>> ScriptedInput::LoadFile(const std::string& path) {
  // Binary mode passes the bytes to the parser unchanged; the path also names the file in its
  // messages.
  std::ifstream in(path, std::ios::binary);
  if (!in) return MakeError(path + ": cannot read the input timeline");
  std::ostringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), path);
}

// Looks at all steps, since a drag can outlast later ones: a drag at 1 lasting 3 ends at 4, after
// a tap at 2. An empty timeline ends at 0.
double ScriptedInput::endTime() const {
  double end = 0;
  for (const Step& s : steps_) end = std::max(end, s.action == Action::Drag ? s.t + s.duration : s.t);
  return end;
}

void ScriptedInput::Poll(World& world, std::vector<InputEvent>& out) {
  using K = InputEvent::Kind;
  // Uses the unscaled clock, so changes to the game's time scale do not shift the timeline.
  const double now = world.time().unscaledTime + kTimeEpsilon;

  // Drags already under way move first, so a drag that ends as another event begins on the
  // same finger lifts before that event.
  for (auto it = drags_.begin(); it != drags_.end();) {
    double u = (now - it->start) / it->duration;
    // A finished drag first moves to its exact end and then lifts there, however far the frame
    // overshot. Before that the touch lies on the straight line: started at 1 and lasting 2, it is
    // halfway at time 2.
    if (u >= 1) {
      out.push_back(InputEvent::Touch(K::TouchMove, it->finger, it->to));
      out.push_back(InputEvent::Touch(K::TouchUp, it->finger, it->to));
      it = drags_.erase(it);
    } else {
      out.push_back(InputEvent::Touch(K::TouchMove, it->finger, Vector2::Lerp(it->from, it->to, static_cast<float>(u))));
      ++it;
    }
  }

  // Takes all steps that have come due, so a long frame catches up on several in order. The cursor
  // stays on the first one still ahead.
  for (; next_ < steps_.size() && steps_[next_].t <= now; ++next_) {
    const Step& s = steps_[next_];
    switch (s.action) {
      case Action::Down: out.push_back(InputEvent::Touch(K::TouchDown, s.finger, s.position)); break;
      case Action::Move: out.push_back(InputEvent::Touch(K::TouchMove, s.finger, s.position)); break;
      case Action::Up: out.push_back(InputEvent::Touch(K::TouchUp, s.finger, s.position)); break;
      case Action::Cancel: out.push_back(InputEvent::Touch(K::TouchCancel, s.finger, s.position)); break;
      case Action::Tap:
        out.push_back(InputEvent::Touch(K::TouchDown, s.finger, s.position));
        out.push_back(InputEvent::Touch(K::TouchUp, s.finger, s.position));
        break;
      case Action::Drag:
        out.push_back(InputEvent::Touch(K::TouchDown, s.finger, s.position));
        // Only the press is sent now. The moves and the lift start with the next Poll, even if the
        // drag's time has already run out in this frame.
        drags_.push_back({s.finger, s.position, s.to, s.t, s.duration});
        break;
      case Action::Key:
        out.push_back(InputEvent::Key(K::KeyDown, s.key));
        out.push_back(InputEvent::Key(K::KeyUp, s.key));
        break;
      case Action::KeyDown: out.push_back(InputEvent::Key(K::KeyDown, s.key)); break;
      case Action::KeyUp: out.push_back(InputEvent::Key(K::KeyUp, s.key)); break;
    }
  }
}

}  // namespace sg
