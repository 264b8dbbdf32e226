#include "render/sdl_devices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/vibration.h"
#include "platform/world.h"
#include "render/ui_draw.h"
#include "render/window_app.h"

namespace sg::render {
namespace {

// Hands what SDL reported since the last frame to the Input service.
class SdlInputSource : public InputSource {
 public:
  void Poll(World&, std::vector<InputEvent>& out) override {
    // Appends in arrival order behind what other sources may have put there, then empties the list
    // so that no event is delivered twice.
    out.insert(out.end(), pending.begin(), pending.end());
    pending.clear();
  }
  std::vector<InputEvent> pending;
};

// The device plays from a ring that the main thread fills once per frame.
class SdlAudioBackend : public AudioBackend {
 public:
  // The ring holds a quarter of a second: at 48000 Hz that is 12000 samples. The device id may be
  // 0 until Bind, because the device can be opened only once this object exists to be its callback
  // target.
  SdlAudioBackend(SDL_AudioDeviceID dev, int rate)
      : dev_(dev), rate_(rate), ring_(static_cast<std::size_t>(rate) / 4) {}
  ~SdlAudioBackend() override {
    // Closing the device stops the callback before the ring it reads from is destroyed. An id of 0
    // means no device was bound, so there is nothing to close.
    if (dev_) SDL_CloseAudioDevice(dev_);
  }
  int sampleRate() const override { return rate_; }
  // A frame is one sample here because the device is opened with one channel.
  void Submit(const float* samples, int frames) override { ring_.Write(samples, static_cast<std::size_t>(frames)); }
  void Start() { SDL_PauseAudioDevice(dev_, 0); }
  // SDL calls this on its own audio thread. The length is in bytes, so a buffer of 2048 bytes asks
  // the ring for 512 floats.
  static void Callback(void* self, Uint8* stream, int len) {
    auto* me = static_cast<SdlAudioBackend*>(self);
    me->ring_.Read(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / sizeof(float));
  }
  void Bind(SDL_AudioDeviceID dev) { dev_ = dev; }

 private:
  SDL_AudioDeviceID dev_;
  int rate_;
  AudioRing ring_;
};

// Rumble strength (low, high motor) and length for each kind of haptic.
struct Rumble {
  // Motor strengths span the full 16 bits, from 0 for off to 0xFFFF for full; the length is in
  // milliseconds.
  Uint16 low, high;
  Uint32 ms;
};
Rumble RumbleFor(HapticKind k) {
  switch (k) {
    case HapticKind::Plain: return {0x9000, 0x9000, 250};
    case HapticKind::Failure: return {0xB000, 0x6000, 300};
    case HapticKind::Success: return {0x4000, 0x8000, 120};
    case HapticKind::Medium: return {0x7000, 0x5000, 80};
    case HapticKind::Heavy: return {0xFFFF, 0xA000, 120};
    case HapticKind::Peek: return {0x2000, 0x3000, 40};
  }
  return {0, 0, 0};
}

// The open controllers, shared with the Vibration service so the service stays safe to call
// after the window has gone.
struct Controllers {
  std::vector<SDL_GameController*> pads;
};

// Rumbles the controllers and passes every call on to the Vibration the world had before.
class ControllerVibration : public Vibration {
 public:
  ControllerVibration(std::shared_ptr<Controllers> pads, Vibration* inner) : pads_(std::move(pads)), inner_(inner) {}
  void Haptic(HapticKind kind) override {
    Rumble r = RumbleFor(kind);
    for (SDL_GameController* p : pads_->pads) SDL_GameControllerRumble(p, r.low, r.high, r.ms);
    if (inner_) inner_->Haptic(kind);
  }

 private:
  std::shared_ptr<Controllers> pads_;
  // Not owned and may be null; when set, it must stay alive as long as this service is called.
  Vibration* inner_;
};

// Returns false and leaves the output untouched for keys the game has no code for. Letters and
// digits are mapped by offset, which relies on both enums listing them in sequence: SDLK_c is 2
// past SDLK_a, so it becomes KeyCode::A + 2.
bool MapKey(SDL_Keycode k, KeyCode& out) {
  if (k >= SDLK_a && k <= SDLK_z) {
    out = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    return true;
  }
  if (k >= SDLK_0 && k <= SDLK_9) {
    out = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    return true;
  }
  switch (k) {
    case SDLK_SPACE: out = KeyCode::Space; return true;
    case SDLK_ESCAPE: out = KeyCode::Escape; return true;
    case SDLK_RETURN: case SDLK_KP_ENTER: out = KeyCode::Return; return true;
    case SDLK_BACKSPACE: out = KeyCode::Backspace; return true;
    case SDLK_TAB: out = KeyCode::Tab; return true;
    case SDLK_LSHIFT: out = KeyCode::LeftShift; return true;
    case SDLK_RSHIFT: out = KeyCode::RightShift; return true;
    case SDLK_LCTRL: out = KeyCode::LeftControl; return true;
    case SDLK_RCTRL: out = KeyCode::RightControl; return true;
    case SDLK_UP: out = KeyCode::UpArrow; return true;
    case SDLK_DOWN: out = KeyCode::DownArrow; return true;
    case SDLK_LEFT: out = KeyCode::LeftArrow; return true;
    case SDLK_RIGHT: out = KeyCode::RightArrow; return true;
    default: return false;
  }
}

// The pad's buttons as keys: A presses the button in view, B goes back, the d-pad steers
// like the arrows, X holds still (Space), Y moves the focus (Tab); Start and Back open the
// settings or go back.
bool PadButtonKey(Uint8 button, KeyCode& out) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: out = KeyCode::Return; return true;
    case SDL_CONTROLLER_BUTTON_B: case SDL_CONTROLLER_BUTTON_BACK: case SDL_CONTROLLER_BUTTON_START:
      out = KeyCode::Escape;
      return true;
    case SDL_CONTROLLER_BUTTON_X: out = KeyCode::Space; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = KeyCode::Tab; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = KeyCode::UpArrow; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = KeyCode::DownArrow; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = KeyCode::LeftArrow; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = KeyCode::RightArrow; return true;
    default: return false;
  }
}

// What one pad holds, so that a pad pulled out lets go of its keys and sticks.
struct PadState {
  SDL_JoystickID id = -1;
  Sint16 axes[4] = {};  // left x, left y, right x, right y (SDL's axis order)
  std::vector<KeyCode> held;
};

Vector2 StickDeflection(Sint16 x, Sint16 y) {
  auto unit = [](Sint16 v) { return std::max(-1.0f, static_cast<float>(v) / 32767.0f); };
  return {unit(x), -unit(y)};  // SDL's y points down, the game's up
}

}  // namespace

struct SdlDevices::Impl {
  World* world = nullptr;
  SdlInputSource* input = nullptr;  // owned by the Input service
  SDL_AudioDeviceID audioDev = 0;
  int audioRate = 0;
  std::unique_ptr<SdlAudioBackend> audio;  // until handed to the Audio service
  bool audioHanded = false;
  bool audioOpen = false;
  bool controllersOpen = false;
  std::shared_ptr<Controllers> pads = std::make_shared<Controllers>();
  std::vector<PadState> padStates;

  PadState& Pad(SDL_JoystickID id) {
    for (PadState& p : padStates)
      if (p.id == id) return p;
    padStates.push_back({});
    padStates.back().id = id;
    return padStates.back();
  }
  // Lets go of what a pad that was pulled out held.
  void ReleasePad(SDL_JoystickID id, std::vector<InputEvent>& out) {
    for (auto it = padStates.begin(); it != padStates.end(); ++it)
      if (it->id == id) {
        for (KeyCode k : it->held) out.push_back(InputEvent::Key(InputEvent::Kind::KeyUp, k));
        for (int stick = 0; stick < 2; ++stick) out.push_back(InputEvent::StickAt(stick, {}));
        padStates.erase(it);
        return;
      }
  }
  // SDL finger ids are large numbers; the game numbers fingers from 0, reusing freed ones.
  std::vector<SDL_FingerID> fingers;
  // Pointers pressed on an ads screen: their moves and release stay off the game too.
  std::vector<int> swallowed;  // mouse buttons as 0..2, finger slots as 100 + slot

  bool Swallowed(int key) const { return std::find(swallowed.begin(), swallowed.end(), key) != swallowed.end(); }
  // Removes every copy of the key, so a pointer recorded twice is still forgotten by one release.
  void Release(int key) { swallowed.erase(std::remove(swallowed.begin(), swallowed.end(), key), swallowed.end()); }

  // Returns the finger's slot, or -1 if it is unknown and may not be added. An id of -1 marks a
  // free slot; slots are not erased, so other fingers keep their numbers. With fingers in slots 0
  // and 1, lifting the first and putting down a third gives the third slot 0, while the second
  // stays 1.
  int FingerSlot(SDL_FingerID id, bool add) {
    auto it = std::find(fingers.begin(), fingers.end(), id);
    if (it != fingers.end()) return static_cast<int>(it - fingers.begin());
    if (!add) return -1;
    auto freeSlot = std::find(fingers.begin(), fingers.end(), SDL_FingerID(-1));
    if (freeSlot != fingers.end()) {
      *freeSlot = id;
      return static_cast<int>(freeSlot - fingers.begin());
    }
    fingers.push_back(id);
    return static_cast<int>(fingers.size()) - 1;
  }
};

SdlDevices::SdlDevices() : impl_(std::make_unique<Impl>()) {}
SdlDevices::~SdlDevices() { Close(); }

void SdlDevices::OpenAudio() {
  Impl& s = *impl_;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Info("no sound: {}", SDL_GetError());
    return;
  }
  // Recorded before the device is tried, so Close balances the subsystem start even when no device
  // opens.
  s.audioOpen = true;
  SDL_AudioSpec want{}, have{};
  want.freq = kClipSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SdlAudioBackend::Callback;
  // The backend must exist before the device calls back into it.
  s.audio = std::make_unique<SdlAudioBackend>(0, kClipSampleRate);
  want.userdata = s.audio.get();
  // Only the rate may differ from the request; SDL converts the format and channel count itself.
  // The device opens paused, so no callback runs until Start.
  s.audioDev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!s.audioDev) {
    log::Info("no sound device ({}); the game runs silent", SDL_GetError());
    s.audio.reset();
    return;
  }
  if (have.freq != kClipSampleRate) {
    // Rebuild the backend for the device's rate while the device is still paused.
    SDL_CloseAudioDevice(s.audioDev);
    // The old backend has not been bound, so replacing it does not close the device a second time.
    // This open allows no changes, which keeps the device at the rate the new backend was built
    // for.
    s.audio = std::make_unique<SdlAudioBackend>(0, have.freq);
    want.freq = have.freq;
    want.userdata = s.audio.get();
    s.audioDev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!s.audioDev) {
      s.audio.reset();
      return;
    }
  }
  s.audio->Bind(s.audioDev);
}

void SdlDevices::OpenControllers() {
  Impl& s = *impl_;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  s.controllersOpen = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i))
      if (SDL_GameController* p = SDL_GameControllerOpen(i)) s.pads->pads.push_back(p);
}

void SdlDevices::Attach(World& world, Window&) {
  Impl& s = *impl_;
  if (s.world == &world) return;
  if (s.world) Detach();
  s.world = &world;
  s.input = &Input::Of(world).Add<SdlInputSource>();
  if (s.audio) {
    if (Audio* a = world.TryGet<Audio>()) {
      s.audio->Start();
      a->SetBackend(std::move(s.audio));
      s.audioHanded = true;
    }
  }
  // Installed whenever pads can come, so that a pad plugged in during play rumbles too.
  if (s.controllersOpen) {
    Vibration* inner = world.TryGet<Vibration>();
    world.Install<Vibration>(std::make_unique<ControllerVibration>(s.pads, inner));
  }
}

void SdlDevices::Detach() {
  Impl& s = *impl_;
  if (!s.world) return;
  if (s.input) Input::Of(*s.world).RemoveSource(s.input);
  // The device was handed to this world's mixer; it goes with it, later worlds stay silent.
  if (s.audioHanded)
    if (Audio* a = s.world->TryGet<Audio>()) a->SetBackend(nullptr);
  s.audioHanded = false;
  s.input = nullptr;
  s.world = nullptr;
  s.fingers.clear();
  s.swallowed.clear();
  s.padStates.clear();
}

void SdlDevices::Handle(const SDL_Event& e, Window& window) {
  Impl& s = *impl_;
  if (!s.input) return;
  if (HandlePad(e)) return;
  Window::Rect pic = window.pictureRect();
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_Window* sw = SDL_GL_GetCurrentWindow();  // the game has one window
  if (sw) {
    SDL_GL_GetDrawableSize(sw, &dw, &dh);
    SDL_GetWindowSize(sw, &ww, &wh);
  }
  // Window points (top-left origin) to the game's screen (bottom-left origin, bars removed).
  auto fromDrawable = [&](float px, float pyTop) {
    return Vector2{px - static_cast<float>(pic.x), static_cast<float>(dh) - pyTop - static_cast<float>(pic.y)};
  };
  auto fromWindow = [&](int x, int y) {
    float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    return fromDrawable(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
  };
  // A press on an open ads screen goes to the screen, never to the game under it.
  auto overlay = [&](Vector2 p) { return s.world && AdsOverlayPress(*s.world, p, pic.w, pic.h); };
  auto button = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  auto& out = s.input->pending;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a touch
      int b = button(e.button.button);
      if (b < 0) return;
      Vector2 p = fromWindow(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (overlay(p)) {
          s.swallowed.push_back(b);
          return;
        }
      } else if (s.Swallowed(b)) {
        s.Release(b);
        return;
      }
      out.push_back(InputEvent::Mouse(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp, b, p));
      return;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      out.push_back(InputEvent::Mouse(InputEvent::Kind::MouseMove, 0, fromWindow(e.motion.x, e.motion.y)));
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's copy of the mouse
      Vector2 p = fromDrawable(e.tfinger.x * static_cast<float>(dw), e.tfinger.y * static_cast<float>(dh));
      int slot = s.FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (slot < 0) return;
      const int key = 100 + slot;
      if (e.type == SDL_FINGERDOWN && overlay(p)) s.swallowed.push_back(key);
      if (s.Swallowed(key)) {
        if (e.type == SDL_FINGERUP) {
          s.Release(key);
          s.fingers[static_cast<std::size_t>(slot)] = SDL_FingerID(-1);
        }
        return;
      }
      InputEvent::Kind k = e.type == SDL_FINGERDOWN ? InputEvent::Kind::TouchDown
                           : e.type == SDL_FINGERUP ? InputEvent::Kind::TouchUp
                                                    : InputEvent::Kind::TouchMove;
      out.push_back(InputEvent::Touch(k, slot, p));
      if (e.type == SDL_FINGERUP) s.fingers[static_cast<std::size_t>(slot)] = SDL_FingerID(-1);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return;
      KeyCode k;
      if (MapKey(e.key.keysym.sym, k))
        out.push_back(InputEvent::Key(e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, k));
      return;
    }
    default:
      return;
  }
}

bool SdlDevices::HandlePad(const SDL_Event& e) {
  Impl& s = *impl_;
  auto& out = s.input->pending;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Pads open at start-up are announced too: each is opened once.
      if (s.controllersOpen && SDL_IsGameController(e.cdevice.which)) {
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
        bool open = std::any_of(s.pads->pads.begin(), s.pads->pads.end(), [&](SDL_GameController* p) {
          return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id;
        });
        if (!open)
          if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) s.pads->pads.push_back(p);
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = s.pads->pads.begin(); it != s.pads->pads.end(); ++it)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
          SDL_GameControllerClose(*it);
          s.pads->pads.erase(it);
          break;
        }
      s.ReleasePad(e.cdevice.which, out);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      KeyCode k;
      if (!PadButtonKey(e.cbutton.button, k)) return true;
      PadState& pad = s.Pad(e.cbutton.which);
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      auto at = std::find(pad.held.begin(), pad.held.end(), k);
      if (down == (at != pad.held.end())) return true;
      if (down) pad.held.push_back(k);
      else pad.held.erase(at);
      out.push_back(InputEvent::Key(down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, k));
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (e.caxis.axis > SDL_CONTROLLER_AXIS_RIGHTY) return true;  // the triggers steer nothing
      PadState& pad = s.Pad(e.caxis.which);
      pad.axes[e.caxis.axis] = e.caxis.value;
      int stick = e.caxis.axis / 2;
      out.push_back(InputEvent::StickAt(stick, StickDeflection(pad.axes[stick * 2], pad.axes[stick * 2 + 1])));
      return true;
    }
    default:
      return false;
  }
}

// Devices are closed before the subsystems they belong to are shut down. The cleared list and
// flags make a second call harmless, which matters because the destructor calls this again after
// an explicit Close.
void SdlDevices::Close() {
  Impl& s = *impl_;
  Detach();  // the device goes with the window; the game goes on silent
  // Covers a backend that was opened but not handed to a world; its destructor closes the device.
  s.audio.reset();
  for (SDL_GameController* p : s.pads->pads) SDL_GameControllerClose(p);
  s.pads->pads.clear();
  if (s.controllersOpen) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (s.audioOpen) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.controllersOpen = s.audioOpen = false;
}

}  // namespace sg::render
