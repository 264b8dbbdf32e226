// The game's window: SDL2 + OpenGL 3.3 core, portrait by default, resizable, high-DPI aware,
// with the game's picture filling it at whatever aspect it is resized to. Owns the renderer and feeds SDL's
// input, sound and rumble to the engine's services.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "render/renderer.h"

namespace sg {
class World;
}

namespace sg::render {

// Where the window sits on the desktop and how large it is, in points.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

struct WindowOptions {
  int width = 540, height = 960;  // the window's first size
  std::string title = "swarmgate";
  bool hidden = false;            // no window on screen (tests, benchmarks)
  bool vsync = true;
  int maxFps = 60;                // the loop sleeps to stay under this (0: as fast as it goes)
  int msaa = 4;                   // samples; 0 or 1 for none
  bool audio = true;              // open the sound device (silence when there is none)
  // Fixed frame step for reproducible runs; 0 steps by the real time between frames.
  float fixedStep = 0;
  std::string screenshot;         // written as PNG after the last frame
  // Asked after every frame is drawn: a path to write that frame to as PNG, or "".
  std::function<std::string()> shotPath;
  bool stats = false;             // frame time and draw calls printed at the end
  // Asked after each frame for how much that frame had to show (the game: the swarm's
  // rockets); the statistics then also report the frames near the most of it, by loadName.
  std::function<int()> frameLoad;
  std::string loadName = "load";
  // The window's own size in points and its place on the desktop; unset: the picture's size,
  // centred. A place off every display is dropped.
  std::optional<Placement> placement;
  // RunWindowed restores the window's size and place from the world's settings store and
  // keeps them there when it ends.
  bool rememberPlacement = false;
};

// Keys of the settings store that hold the window's place (rememberPlacement).
inline constexpr const char* kWindowPlacementKeys[4] = {"windowX", "windowY", "windowWidth", "windowHeight"};

// True for the renderer names of GL drivers that rasterise on the CPU.
bool IsSoftwareGl(std::string_view rendererName);

// Frame times (seconds), draw calls and, when the loop was given a frameLoad, loads of the
// frames drawn so far.
struct RunStats {
  std::vector<float> frameSeconds;
  std::vector<int> drawCalls;
  std::vector<int> loads;
  std::string loadName = "load";
  double MeanFrameMs() const;
  double PercentileFrameMs(double p) const;
  double MeanDrawCalls() const;
  // The frames whose load came within a tenth of the most: a whole run's figures also count
  // the menu and the wind-down, where little is drawn.
  RunStats NearMostLoad() const;
  // "frames 600, frame time mean 7.9 ms, p99 12.1 ms, draw calls per frame 14.0", and when
  // some frame had a load a second line: "rockets: most 300; 420 frames at 270 or more: frame
  // time mean 9.1 ms, p99 13.0 ms".
  std::string Report() const;
};

class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and GL context; the message says what SDL or GL refused.
  static Result<std::unique_ptr<Window>> Open(const WindowOptions& opts);

  // Hooks the window's input, audio and rumble into the world's services (those present).
  // One world at a time: attaching another detaches the first. Detach (or close the window)
  // before an attached world goes.
  void Attach(World& world);
  void Detach();
  // Handles pending events; false once the player closed the window.
  bool PumpEvents();
  // Draws the world into the picture (the whole window).
  void Draw(World& world);
  void Present();
  // Writes the last drawn picture as PNG.
  Result<void> Screenshot(const std::string& path);
  // The last picture as RGBA rows, top row first.
  std::vector<unsigned char> ReadPixels(int& width, int& height);

  Renderer& renderer();
  const RunStats& stats() const;
  // Adds a frame of the given work time, with the renderer's last draw-call count.
  void RecordFrame(float seconds);
  // The window's size and place now.
  Placement placement() const;
  // The game's picture in drawable pixels (origin bottom-left).
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  Rect pictureRect() const;

  struct Impl;

 private:
  Window();
  std::unique_ptr<Impl> impl_;
};

// The windowed loop: events, beforeFrame, one world step, draw, present, until stop(frames)
// says so or the window closes. Writes the screenshot and prints the statistics asked for.
// Returns 0, or 1 with a message on stderr when the window cannot open.
int RunWindowed(World& world, const WindowOptions& opts, const std::function<bool(long frames)>& stop,
                const std::function<void()>& beforeFrame = {});

}  // namespace sg::render
