// SDL's devices as the engine's services see them: pointer and keys into the Input service,
// game controllers as keys and sticks (pads plugged in during play too), the sound device
// pulling from the Audio mixer, game-controller rumble for Vibration.
#pragma once

#include <SDL.h>

#include <memory>

namespace sg {
class World;
}

namespace sg::render {

class Window;

class SdlDevices {
 public:
  SdlDevices();
  ~SdlDevices();
  SdlDevices(const SdlDevices&) = delete;
  SdlDevices& operator=(const SdlDevices&) = delete;

  // Opens the default sound device; without one the game stays silent.
  void OpenAudio();
  void OpenControllers();
  // Feeds the world's services; a world attached before is detached first.
  void Attach(World& world, Window& window);
  // Stops feeding the attached world (before it goes).
  void Detach();
  void Handle(const SDL_Event& e, Window& window);
  void Close();

  struct Impl;

 private:
  // Game-controller events; false for other events.
  bool HandlePad(const SDL_Event& e);

  std::unique_ptr<Impl> impl_;
};

}  // namespace sg::render
