/*
 * Merges queued and polled events into one input state that changes once per frame, so that every
 * reader within a frame sees the same thing. Poll ages the last state, applies the events in
 * order, works out the key drag and then derives the touches and mouse that the getters report.
 * What the devices did is kept apart from what is reported, because fingers, mouse and steering
 * keys can each stand in for the pointer. Presses and releases are found by comparing with the
 * previous frame, so the aging must come before any event is applied.
 */
#include "platform/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/camera.h"

namespace sg {
namespace {

// Sizes the name table and bounds every key index. A name too many in the table does not compile,
// but a missing one leaves a null pointer at the end, which ParseKey would read.
constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

// Enum names, in KeyCode order; must match the enum.
constexpr const char* kKeyNames[kKeyCount] = {
    "None",   "A",      "B",      "C",      "D",      "E",      "F",      "G",       "H",         "I",
    "J",      "K",      "L",      "M",      "N",      "O",      "P",      "Q",       "R",         "S",
    "T",      "U",      "V",      "W",      "X",      "Y",      "Z",      "Alpha0",  "Alpha1",    "Alpha2",
    "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9", "Space",   "Escape",    "Return",
    "Backspace", "Tab", "LeftShift", "RightShift", "LeftControl", "RightControl", "UpArrow", "DownArrow",
    "LeftArrow", "RightArrow"};

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Alias {
  const char* name;
  KeyCode key;
};
// Short names that differ from the enum's own, such as "up" for UpArrow. Plain "shift" and "ctrl"
// mean the left-hand keys.
constexpr Alias kAliases[] = {
    {"space", KeyCode::Space},         {"escape", KeyCode::Escape},     {"esc", KeyCode::Escape},
    {"enter", KeyCode::Return},        {"return", KeyCode::Return},     {"backspace", KeyCode::Backspace},
    {"tab", KeyCode::Tab},             {"shift", KeyCode::LeftShift},   {"ctrl", KeyCode::LeftControl},
    {"control", KeyCode::LeftControl}, {"up", KeyCode::UpArrow},        {"down", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},      {"right", KeyCode::RightArrow},
};

bool IsEnd(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

// Presses and releases must each be seen by a frame. Moves and stick readings only replace a
// value, so several can merge into one frame.
bool IsTransition(InputEvent::Kind k) {
  using K = InputEvent::Kind;
  return k != K::TouchMove && k != K::MouseMove && k != K::Stick;
}

// A stick's deflection with the dead zone taken out, so that a push just past it starts slow.
Vector2 LiveDeflection(Vector2 v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  // Also keeps a stick at rest, with length 0, away from the division below.
  if (len <= Input::kStickDeadZone) return {};
  // Stretches the range beyond the dead zone back to 0 to 1. With a dead zone of 0.2, a push of
  // 0.6 gives 0.4 / 0.8 = 0.5, and a push past 1 is held at 1.
  float scaled = std::min(1.0f, (len - Input::kStickDeadZone) / (1 - Input::kStickDeadZone));
  return v * (scaled / len);
}

// Keys that hold the pointer still when no button takes their press.
constexpr KeyCode kHoldKeys[] = {KeyCode::Return, KeyCode::Space};

}  // namespace

// Ignores case and tries single letters and digits, then the aliases, then the enum names. When
// nothing matches, out is left untouched.
bool ParseKey(std::string_view name, KeyCode& out) {
  if (name.size() == 1) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (c >= 'a' && c <= 'z') {
      // Relies on A to Z lying next to each other in KeyCode, in order, as the digits must for the
      // branch below.
      out = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
      return true;
    }
    if (c >= '0' && c <= '9') {
      out = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
      return true;
    }
  }
  std::string low = Lower(name);
  for (const Alias& a : kAliases)
    if (low == a.name) {
      out = a.key;
      return true;
    }
  // Starts at 1 so that "None" is not accepted as a key.
  for (int i = 1; i < kKeyCount; ++i)
    if (low == Lower(kKeyNames[i])) {
      out = static_cast<KeyCode>(i);
      return true;
    }
  return false;
}

const char* KeyName(KeyCode key) {
  int i = static_cast<int>(key);
  return i >= 0 && i < kKeyCount ? kKeyNames[i] : "None";
}

const char* TouchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  return "?";
}

Input& Input::Of(World& world) {
  if (auto* in = world.TryGet<Input>()) return *in;
  return world.Install(std::make_unique<Input>(world));
}

// The reference stays good when more sources are added, since the vector holds pointers; it ends
// with RemoveSource.
InputSource& Input::AddSource(std::unique_ptr<InputSource> source) {
  sources_.push_back(std::move(source));
  return *sources_.back();
}

// Destroys the source; an unknown pointer does nothing. A source must not call this from its own
// Poll, because Input::Poll is then looping over the same vector.
void Input::RemoveSource(const InputSource* source) {
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [&](auto& s) { return s.get() == source; }),
                 sources_.end());
}

Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) return Touch{};
  return touches_[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButton(int b) const { return b >= 0 && b < kMouseButtons && mouse_[b]; }
// True only in the frame where the state flips, as the next BeginFrame copies the current state
// over the previous one.
bool Input::GetMouseButtonDown(int b) const { return b >= 0 && b < kMouseButtons && mouse_[b] && !mousePrev_[b]; }
bool Input::GetMouseButtonUp(int b) const { return b >= 0 && b < kMouseButtons && !mouse_[b] && mousePrev_[b]; }

bool Input::GetKey(KeyCode k) const {
  int i = static_cast<int>(k);
  return i > 0 && i < kKeyCount && keys_[i];
}
bool Input::GetKeyDown(KeyCode k) const {
  int i = static_cast<int>(k);
  return i > 0 && i < kKeyCount && keys_[i] && !keysPrev_[i];
}
bool Input::GetKeyUp(KeyCode k) const {
  int i = static_cast<int>(k);
  return i > 0 && i < kKeyCount && !keys_[i] && keysPrev_[i];
}
bool Input::anyKey() const { return std::any_of(std::begin(keys_), std::end(keys_), [](bool b) { return b; }); }
bool Input::anyKeyDown() const {
  for (int i = 1; i < kKeyCount; ++i)
    if (keys_[i] && !keysPrev_[i]) return true;
  return false;
}

float Input::GetAxis(std::string_view name) const {
  // Opposite keys cancel and two keys for the same side count once: A with LeftArrow gives -1, A
  // with D gives 0.
  auto pair = [&](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
    float v = 0;
    if (GetKey(neg1) || GetKey(neg2)) v -= 1;
    if (GetKey(pos1) || GetKey(pos2)) v += 1;
    return v;
  };
  if (name == "Mouse X") return mouseDelta().x * 0.1f;
  if (name == "Mouse Y") return mouseDelta().y * 0.1f;
  if (name == "Horizontal") return pair(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
  if (name == "Vertical") return pair(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
  return 0;
}

// A lifted finger stays in the list until the next frame but no longer counts as down. The pointer
// leads into real_, so it is good only until that vector changes.
Input::TouchState* Input::FindTouch(int finger) {
  for (TouchState& t : real_)
    if (t.fingerId == finger && !IsEnd(t.phase)) return &t;
  return nullptr;
}

void Input::BeginFrame() {
  // Ended touches were reported in the last frame and can go now.
  real_.erase(std::remove_if(real_.begin(), real_.end(), [](const TouchState& t) { return IsEnd(t.phase); }),
              real_.end());
  for (TouchState& t : real_) {
    t.previous = t.position;
    // A starting guess: Finish turns it into Moved if the position has changed by then.
    t.phase = TouchPhase::Stationary;
  }
  std::copy(std::begin(mouse_), std::end(mouse_), std::begin(mousePrev_));
  std::copy(std::begin(keys_), std::end(keys_), std::begin(keysPrev_));
  prevMousePos_ = mousePos_;
}

// Lets each channel make at most one press or release per frame. If a key goes down and up between
// two polls, the press is applied now and the release is carried to the next frame, so both
// GetKeyDown and GetKeyUp get their turn.
void Input::Apply(const InputEvent& e, std::vector<Channel>& closed, std::vector<Channel>& waiting,
                  std::vector<InputEvent>& carry) {
  using K = InputEvent::Kind;
  Channel ch{0, e.id};
  switch (e.kind) {
    case K::TouchDown: case K::TouchMove: case K::TouchUp: case K::TouchCancel: ch = {0, e.id}; break;
    // All buttons and moves share one mouse channel, so a move after a press waits as well and the
    // press is reported where it happened.
    case K::MouseDown: case K::MouseUp: case K::MouseMove: ch = {1, 0}; break;
    case K::KeyDown: case K::KeyUp: ch = {2, e.id}; break;
    case K::Stick: ch = {3, e.id}; break;
  }
  auto has = [](const std::vector<Channel>& v, const Channel& c) { return std::find(v.begin(), v.end(), c) != v.end(); };
  // After a press or release this frame, the channel's later events wait, in order.
  if (has(waiting, ch) || has(closed, ch)) {
    if (!has(waiting, ch)) waiting.push_back(ch);
    carry.push_back(e);
    return;
  }
  const int b = e.id;
  switch (e.kind) {
    case K::TouchDown:
      if (FindTouch(e.id)) return;  // already down: a repeated press is dropped
      real_.push_back({e.id, e.position, e.position, TouchPhase::Began});
      break;
    case K::TouchMove:
      if (TouchState* t = FindTouch(e.id)) t->position = e.position;
      return;
    case K::TouchUp:
    case K::TouchCancel:
      if (TouchState* t = FindTouch(e.id)) {
        t->position = e.position;
        t->phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
        break;
      }
      return;
    case K::MouseDown:
    case K::MouseUp:
      // An event that changes nothing returns here instead of breaking out, so it does not close
      // the channel and later events still count this frame.
      if (b < 0 || b >= kMouseButtons || realMouse_[b] == (e.kind == K::MouseDown)) return;
      realMouse_[b] = e.kind == K::MouseDown;
      realMousePos_ = e.position;
      break;
    case K::MouseMove:
      realMousePos_ = e.position;
      return;
    case K::KeyDown:
    case K::KeyUp:
      if (b <= 0 || b >= kKeyCount || keys_[b] == (e.kind == K::KeyDown)) return;
      keys_[b] = e.kind == K::KeyDown;
      // A claim lasts for one press; the next press of the key has to be claimed anew.
      if (!keys_[b]) claimed_[b] = false;
      break;
    case K::Stick:
      if (b >= 0 && b < kSticks) sticks_[b] = e.position;
      return;
  }
  if (IsTransition(e.kind)) closed.push_back(ch);
}

void Input::ClaimKey(KeyCode key) {
  int i = static_cast<int>(key);
  // Only a key that is down can be claimed. Otherwise the mark would linger and swallow a later
  // press.
  if (i > 0 && i < kKeyCount && keys_[i]) claimed_[i] = true;
}

// Lets keys and sticks drag the pointer as a finger would. It needs this frame's events already
// applied, and Finish must follow to report the result.
void Input::UpdateKeyDrag() {
  Vector2 dir{GetAxis("Horizontal"), GetAxis("Vertical")};
  for (const Vector2& s : sticks_) dir = dir + LiveDeflection(s);
  // Each axis is limited by itself, so a diagonal from the keys is (1, 1) and moves faster than a
  // straight push.
  dir = {std::clamp(dir.x, -1.0f, 1.0f), std::clamp(dir.y, -1.0f, 1.0f)};
  steer_ = dir;
  // A hold key counts from the frame after its press, once the interface has had the chance
  // to take the press for a button.
  bool hold = false;
  for (KeyCode k : kHoldKeys) {
    int i = static_cast<int>(k);
    hold = hold || (keys_[i] && keysPrev_[i] && !claimed_[i]);
  }
  // Fingers and the mouse come first: a key drag only holds an otherwise free pointer.
  bool want = (dir.x != 0 || dir.y != 0 || hold) && real_.empty() && !realMouse_[0];
  // The first frame only places the press; movement starts with the next one.
  if (want && !keyDrag_) {
    keyDrag_ = true;
    keyDragPos_ = realMousePos_;  // from where the pointer is, so the pointer does not jump
  } else if (want) {
    const Screen& screen = Screen::Of(world_);
    // The width sets the speed on both axes, so up and sideways move alike. At one width per
    // second, a 1000 pixel screen and a 0.02 second frame give 20 pixels. Unscaled time keeps the
    // drag going while game time is slowed or stopped.
    keyDragPos_ = keyDragPos_ + dir * (kKeyDragWidthsPerSecond * static_cast<float>(screen.width) *
                                       world_.time().unscaledDeltaTime);
  } else if (keyDrag_) {
    keyDrag_ = false;
    realMousePos_ = keyDragPos_;  // the pointer stays where the drag left it
  }
}

void Input::Finish() {
  touches_.clear();
  for (TouchState& t : real_) {
    // Only a resting touch can become Moved; Began, Ended and Canceled must survive even if the
    // position changed.
    if (t.phase == TouchPhase::Stationary && !(t.position == t.previous)) t.phase = TouchPhase::Moved;
    Vector2 delta = t.phase == TouchPhase::Began ? Vector2() : t.position - t.previous;
    touches_.push_back({t.fingerId, t.position, delta, t.phase});
  }

  // Real touches drive the mouse: the first one is button 0 and the pointer position.
  bool touchHeld = !real_.empty() && !IsEnd(real_.front().phase);
  // The front is the finger that has been down longest. When it lifts, button 0 goes up for that
  // frame; if another finger is still down, it becomes the front in the next frame and presses
  // button 0 again.
  if (!real_.empty()) realMousePos_ = real_.front().position;
  mousePos_ = keyDrag_ ? keyDragPos_ : realMousePos_;
  mouse_[0] = realMouse_[0] || touchHeld || keyDrag_;
  for (int b = 1; b < kMouseButtons; ++b) mouse_[b] = realMouse_[b];

  // Without real touches, the mouse's button 0 is touch 0. A mouse press that real touches
  // interrupt is dropped rather than reported twice.
  if (real_.empty()) {
    bool held = realMouse_[0] || keyDrag_;
    // Still entered in the frame after a release, to report the end. A click held for three frames
    // gives Began, then Moved or Stationary twice, then Ended, then no touch.
    if (held || syntheticHeld_) {
      Touch t;
      t.fingerId = 0;
      t.position = mousePos_;
      if (held && !syntheticHeld_) {
        t.phase = TouchPhase::Began;
      } else {
        t.deltaPosition = mousePos_ - prevMousePos_;
        if (!held) t.phase = TouchPhase::Ended;
        else t.phase = t.deltaPosition == Vector2() ? TouchPhase::Stationary : TouchPhase::Moved;
      }
      touches_.push_back(t);
    }
    syntheticHeld_ = held;
  } else {
    // No Ended is reported for the interrupted press. If the mouse button is still held once the
    // fingers are gone, it begins a new touch.
    syntheticHeld_ = false;
  }
}

void Input::Poll() {
  const std::int64_t frame = world_.time().frameCount;
  // Later calls in the same frame do nothing, so the first caller fixes the state for everyone.
  if (frame == polledFrame_) return;
  polledFrame_ = frame;

  BeginFrame();
  scratch_.clear();
  // Events held back last frame are older than anything new, so they go first. The swap also
  // empties carried_, which Apply refills while the loop below walks scratch_.
  scratch_.swap(carried_);
  scratch_.insert(scratch_.end(), queued_.begin(), queued_.end());
  queued_.clear();
  for (auto& s : sources_) s->Poll(world_, scratch_);

  // Made afresh on each poll, so every channel may change again in the next frame.
  std::vector<Channel> closed, waiting;
  for (const InputEvent& e : scratch_) Apply(e, closed, waiting, carried_);
  scratch_.clear();
  UpdateKeyDrag();
  Finish();
}

}  // namespace sg
