// Touches, mouse and keys as the game reads them each frame. Sources (the window, a scripted
// timeline, a bot) feed raw events; the Input service turns them into this frame's state
// before any component runs.
//
// Coordinates are screen pixels, origin bottom-left, y up. The mouse and the first touch
// stand in for each other: with no real touch, mouse button 0 held is touch 0; with real
// touches, the first one drives mouse button 0 and the mouse position. Each press is seen
// once either way. "The primary pointer" is mouse button 0 or touch 0.
//
// Without a touch screen the game is steered with keys or a gamepad: while arrow keys or
// A/D/W/S are held, or a stick is pushed, the primary pointer is held down and dragged (a
// "key drag") at a steady share of the screen per second, so every part that reads drags
// reads these too. Enter, Space or a pad's A held with no button in view to press hold it
// still. A key drag never presses interface buttons; those keys press them (EventSystem).
//
// Every press, release and move is seen: a press and release that arrive in the same frame
// show as a press this frame and a release the next, and a finger's moves that arrive after
// its press wait for the next frame, so deltas add up to the whole way travelled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vecmath.h"
#include "platform/world.h"

namespace sg {

// Letters, digits, space, escape, enter, arrows and a few editing keys.
enum class KeyCode : std::uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Escape, Return, Backspace, Tab, LeftShift, RightShift, LeftControl, RightControl,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Count
};

// "n", "N", "7", "space", "escape"/"esc", "enter"/"return", "up", "left", "backspace",
// "tab", "shift", "ctrl", and the enum names ("UpArrow", "Alpha7").
bool ParseKey(std::string_view name, KeyCode& out);
const char* KeyName(KeyCode key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* TouchPhaseName(TouchPhase phase);

struct Touch {
  int fingerId = -1;
  Vector2 position;
  // Pixels moved since the last frame (zero on the frame the finger went down).
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Canceled;
};

struct InputEvent {
  enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseDown, MouseUp, MouseMove, KeyDown, KeyUp, Stick };
  Kind kind = Kind::MouseMove;
  int id = 0;  // finger id, mouse button (0 left, 1 right, 2 middle), KeyCode or stick (0 left, 1 right)
  Vector2 position;  // a stick's deflection: -1..1 on each axis, y up

  static InputEvent Touch(Kind k, int finger, Vector2 p) { return {k, finger, p}; }
  static InputEvent Mouse(Kind k, int button, Vector2 p) { return {k, button, p}; }
  static InputEvent Key(Kind k, KeyCode key) { return {k, static_cast<int>(key), {}}; }
  static InputEvent StickAt(int stick, Vector2 deflection) { return {Kind::Stick, stick, deflection}; }
};

// Something that produces raw events: called once per frame with the world (its clock and
// screen), appends what happened since the last call.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(World& world, std::vector<InputEvent>& out) = 0;
};

class Input : public System {
 public:
  static constexpr int kMouseButtons = 3;
  static constexpr int kSticks = 2;
  // A key drag crosses this share of the screen's width per second (a full stick likewise).
  static constexpr float kKeyDragWidthsPerSecond = 0.75f;
  // Stick deflections below this are the stick resting off centre.
  static constexpr float kStickDeadZone = 0.25f;

  // The world's input, installed on first use.
  static Input& Of(World& world);
  explicit Input(World& world) : world_(world) {}

  // Sources --------------------------------------------------------------------------------
  InputSource& AddSource(std::unique_ptr<InputSource> source);
  template <typename S, typename... A>
  S& Add(A&&... args) {
    return static_cast<S&>(AddSource(std::make_unique<S>(std::forward<A>(args)...)));
  }
  void RemoveSource(const InputSource* source);
  // An event to take in on the next frame (for sources that push instead of being polled).
  void Push(const InputEvent& e) { queued_.push_back(e); }

  // Touches --------------------------------------------------------------------------------
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Index-checked: outside [0, touchCount) gives a touch with fingerId -1 in phase Canceled.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }

  // Mouse ----------------------------------------------------------------------------------
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vector2 mousePosition() const { return mousePos_; }
  Vector2 mouseDelta() const { return mousePos_ - prevMousePos_; }

  // Keys -----------------------------------------------------------------------------------
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const;
  bool anyKeyDown() const;

  // "Mouse X" / "Mouse Y": this frame's mouse movement in pixels × 0.1; "Horizontal" /
  // "Vertical": -1, 0 or 1 from the arrow keys and A/D, W/S. Unknown names read 0.
  float GetAxis(std::string_view name) const;

  // Where keys and sticks point this frame: each axis -1..1, y up (zero inside the dead zone).
  Vector2 steerDirection() const { return steer_; }
  // The primary pointer is held by keys or a stick, not by a finger or the mouse.
  bool keyDragHeld() const { return keyDrag_; }
  // The key (Enter, Space) has pressed a button: until it is let go it does not hold the
  // pointer.
  void ClaimKey(KeyCode key);

  // The primary pointer --------------------------------------------------------------------
  bool primaryPointerHeld() const { return GetMouseButton(0); }
  bool primaryPointerDown() const { return GetMouseButtonDown(0); }
  bool primaryPointerUp() const { return GetMouseButtonUp(0); }
  Vector2 primaryPointerPosition() const { return mousePos_; }

  // Takes in this frame's events once per frame (PreUpdate; safe to call again).
  void Poll();
  void PreUpdate(World&) override { Poll(); }

 private:
  struct TouchState {
    int fingerId;
    Vector2 position, previous;
    TouchPhase phase;
  };
  // Events of one finger, button set or key after a press or release this frame wait.
  struct Channel {
    int kind;  // 0 touch, 1 mouse, 2 key
    int id;
    friend bool operator==(const Channel&, const Channel&) = default;
  };

  void BeginFrame();
  void Apply(const InputEvent& e, std::vector<Channel>& closed, std::vector<Channel>& waiting,
             std::vector<InputEvent>& carry);
  TouchState* FindTouch(int finger);
  void UpdateKeyDrag();
  void Finish();

  World& world_;
  std::vector<std::unique_ptr<InputSource>> sources_;
  std::vector<InputEvent> queued_, carried_, scratch_;
  std::int64_t polledFrame_ = -1;

  std::vector<TouchState> real_;
  std::vector<Touch> touches_;
  bool realMouse_[kMouseButtons] = {};
  Vector2 realMousePos_;
  bool mouse_[kMouseButtons] = {}, mousePrev_[kMouseButtons] = {};
  Vector2 mousePos_, prevMousePos_;
  bool syntheticHeld_ = false;  // last frame's mouse-made touch 0 was down
  bool keys_[static_cast<int>(KeyCode::Count)] = {}, keysPrev_[static_cast<int>(KeyCode::Count)] = {};
  bool claimed_[static_cast<int>(KeyCode::Count)] = {};
  Vector2 sticks_[kSticks];
  Vector2 steer_;
  bool keyDrag_ = false;
  Vector2 keyDragPos_;
};

}  // namespace sg
