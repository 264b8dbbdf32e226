// The windowed loop in the browser: one frame per animation frame of the page, so that the
// browser's own event loop keeps running between frames (nothing here may block it).
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/render_data.h"
#include "platform/world.h"
#include "render/window_app.h"

namespace sg::render {
namespace {

// A hidden tab gets no animation frames; the step after it comes back is held to this, as a
// long pause is not game time to simulate at once.
constexpr float kMaxStep = 0.1f;

struct WebLoop {
  World* world = nullptr;
  WindowOptions opts;
  std::function<bool(long)> stop;
  std::function<void()> beforeFrame;
  std::unique_ptr<Window> win;
  double lastMs = 0;
  long frames = 0;
};

// The loop outlives the function that starts it (that function's stack is given up).
WebLoop& Loop() {
  static WebLoop* loop = new WebLoop();
  return *loop;
}

void End(WebLoop& s) {
  emscripten_cancel_main_loop();
  if (!s.opts.screenshot.empty()) {
    if (auto r = s.win->Screenshot(s.opts.screenshot); !r) std::fprintf(stderr, "swarmgate: %s\n", r.error().c_str());
  }
  if (s.opts.stats) std::printf("%s\n", s.win->stats().Report().c_str());
  if (s.world->failed()) std::fprintf(stderr, "swarmgate: %s\n", s.world->failure().c_str());
}

void Frame() {
  WebLoop& s = Loop();
  if (s.stop(s.frames) || s.world->failed() || !s.win->PumpEvents()) return End(s);
  if (s.beforeFrame) s.beforeFrame();
  double now = emscripten_get_now();
  float dt = s.opts.fixedStep > 0 ? s.opts.fixedStep : static_cast<float>((now - s.lastMs) / 1000.0);
  if (s.frames == 0 && s.opts.fixedStep <= 0) dt = 1.0f / 60.0f;
  dt = std::min(dt, kMaxStep);
  double work = emscripten_get_now();
  s.world->Step(dt);
  s.win->Draw(*s.world);
  s.win->RecordFrame(static_cast<float>((emscripten_get_now() - work) / 1000.0));
  s.win->Present();
  s.lastMs = now;
  ++s.frames;
}

}  // namespace

// Starts the loop and does not return: the page's animation frames call it from now on.
int RunWindowed(World& world, const WindowOptions& opts, const std::function<bool(long)>& stop,
                const std::function<void()>& beforeFrame) {
  auto opened = Window::Open(opts);
  if (!opened) {
    std::fprintf(stderr, "swarmgate: %s\n", opened.error().c_str());
    return 1;
  }
  WebLoop& s = Loop();
  s.world = &world;
  s.opts = opts;
  s.stop = stop;
  s.beforeFrame = beforeFrame;
  s.win = std::move(*opened);
  InstallRenderData(world);
  s.win->Attach(world);
  s.lastMs = emscripten_get_now();
  emscripten_set_main_loop(&Frame, 0, 1);
  return 0;
}

}  // namespace sg::render

#endif
