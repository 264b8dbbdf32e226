// Input without a person: a timeline of touches and keys read from JSON for headless runs
// and tests, and a source that bots push events into frame by frame.
//
// Timeline file (times in real seconds since the world started; positions in screen pixels,
// origin bottom-left):
//   {"events": [
//     {"t": 1.0, "down": [270, 480]}, {"t": 1.1, "move": [300, 480]}, {"t": 1.5, "up": [300, 480]},
//     {"t": 2.0, "key": "n"},                       // press and release
//     {"t": 2.5, "keyDown": "left"}, {"t": 2.9, "keyUp": "left"},
//     {"t": 3.0, "drag": {"from": [270, 480], "to": [400, 480], "duration": 0.5}},
//     {"t": 4.0, "tap": [270, 100]},                 // down, up on the next frame
//     {"t": 5.0, "down": [100, 100], "finger": 1}, {"t": 5.2, "cancel": [100, 100], "finger": 1}]}
// Events are in time order; a finger must be down before it moves or lifts, and is busy
// while it drags. Problems are reported as "file:line: events[i]: what is wrong".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/result.h"

namespace sg {

class ScriptedInput : public InputSource {
 public:
  enum class Action { Down, Move, Up, Cancel, Tap, Drag, Key, KeyDown, KeyUp };
  struct Step {
    double t = 0;
    Action action = Action::Tap;
    int finger = 0;
    Vector2 position;  // drags: from
    Vector2 to;
    float duration = 0;
    KeyCode key = KeyCode::None;
  };

  static Result<std::unique_ptr<ScriptedInput>> Parse(std::string_view text, const std::string& file);
  static Result<std::unique_ptr<ScriptedInput>> LoadFile(const std::string& path);
  explicit ScriptedInput(std::vector<Step> steps) : steps_(std::move(steps)) {}

  void Poll(World& world, std::vector<InputEvent>& out) override;
  // Every event has been sent and every drag has ended.
  bool finished() const { return next_ >= steps_.size() && drags_.empty(); }
  // When the last event (or drag) ends.
  double endTime() const;
  const std::vector<Step>& steps() const { return steps_; }

 private:
  struct ActiveDrag {
    int finger;
    Vector2 from, to;
    double start;
    float duration;
  };
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::vector<ActiveDrag> drags_;
};

// Events pushed by code (bots, tests), delivered on the next frame in the order pushed.
class ManualInput : public InputSource {
 public:
  void Down(Vector2 p, int finger = 0) { Add(InputEvent::Kind::TouchDown, finger, p); }
  void Move(Vector2 p, int finger = 0) { Add(InputEvent::Kind::TouchMove, finger, p); }
  void Up(Vector2 p, int finger = 0) { Add(InputEvent::Kind::TouchUp, finger, p); }
  void Cancel(Vector2 p, int finger = 0) { Add(InputEvent::Kind::TouchCancel, finger, p); }
  // Down now, up on the following frame.
  void Tap(Vector2 p, int finger = 0) {
    Down(p, finger);
    Up(p, finger);
  }
  void MouseDown(Vector2 p, int button = 0) { Add(InputEvent::Kind::MouseDown, button, p); }
  void MouseUp(Vector2 p, int button = 0) { Add(InputEvent::Kind::MouseUp, button, p); }
  void MouseMove(Vector2 p) { Add(InputEvent::Kind::MouseMove, 0, p); }
  void KeyDown(KeyCode k) { pending_.push_back(InputEvent::Key(InputEvent::Kind::KeyDown, k)); }
  void KeyUp(KeyCode k) { pending_.push_back(InputEvent::Key(InputEvent::Kind::KeyUp, k)); }
  // Down now, up on the following frame.
  void PressKey(KeyCode k) {
    KeyDown(k);
    KeyUp(k);
  }

  void Poll(World&, std::vector<InputEvent>& out) override {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }

 private:
  void Add(InputEvent::Kind k, int id, Vector2 p) { pending_.push_back({k, id, p}); }
  std::vector<InputEvent> pending_;
};

}  // namespace sg
