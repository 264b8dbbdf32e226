#include "render/window_app.h"

#include <SDL.h>
#include "render/gl_api.h"
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "platform/camera.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "render/sdl_devices.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace sg::render {

// Frame statistics ----------------------------------------------------------------------------

double RunStats::MeanFrameMs() const {
  // No frames gives 0 rather than a division by zero.
  if (frameSeconds.empty()) return 0;
  return 1000.0 * std::accumulate(frameSeconds.begin(), frameSeconds.end(), 0.0) / static_cast<double>(frameSeconds.size());
}

double RunStats::PercentileFrameMs(double p) const {
  if (frameSeconds.empty()) return 0;
  // Works on a copy, so the recorded times stay in frame order.
  std::vector<float> sorted = frameSeconds;
  std::sort(sorted.begin(), sorted.end());
  // The nearest-rank method: with 50 frames and p = 99 the rank is ceil(49.5) = 50, index 49, the
  // slowest frame. The clamp below keeps p = 0 at the first entry.
  double rank = std::ceil(p / 100.0 * static_cast<double>(sorted.size()));
  std::size_t i = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(sorted.size()))) - 1;
  return 1000.0 * sorted[i];
}

double RunStats::MeanDrawCalls() const {
  if (drawCalls.empty()) return 0;
  return std::accumulate(drawCalls.begin(), drawCalls.end(), 0.0) / static_cast<double>(drawCalls.size());
}

RunStats RunStats::NearMostLoad() const {
  RunStats near;
  near.loadName = loadName;
  if (loads.empty()) return near;
  const int most = *std::max_element(loads.begin(), loads.end());
  const int from = most - most / 10;
  for (std::size_t i = 0; i < loads.size() && i < frameSeconds.size(); ++i) {
    if (loads[i] < from) continue;
    near.frameSeconds.push_back(frameSeconds[i]);
    if (i < drawCalls.size()) near.drawCalls.push_back(drawCalls[i]);
    near.loads.push_back(loads[i]);
  }
  return near;
}

std::string RunStats::Report() const {
  char buf[200];
  std::snprintf(buf, sizeof buf, "frames %zu, frame time mean %.2f ms, p99 %.2f ms, draw calls per frame %.1f",
                frameSeconds.size(), MeanFrameMs(), PercentileFrameMs(99), MeanDrawCalls());
  std::string out = buf;
  const int most = loads.empty() ? 0 : *std::max_element(loads.begin(), loads.end());
  // A run that never had any (a menu alone) has nothing to report apart.
  if (most <= 0) return out;
  RunStats near = NearMostLoad();
  std::snprintf(buf, sizeof buf, "\n%s: most %d; %zu frames at %d or more: frame time mean %.2f ms, p99 %.2f ms",
                loadName.c_str(), most, near.frameSeconds.size(), most - most / 10, near.MeanFrameMs(),
                near.PercentileFrameMs(99));
  return out + buf;
}

// Looks for the names of known CPU renderers anywhere in the driver's string, since version
// details usually follow the name. The match is case-sensitive.
bool IsSoftwareGl(std::string_view rendererName) {
  for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"}) {
    if (rendererName.find(cpu) != std::string_view::npos) return true;
  }
  return false;
}

// Window ----------------------------------------------------------------------------------------

struct Window::Impl {
  // A private copy: Open lowers msaa in it on software drivers, so later code must read this and
  // not the caller's options.
  WindowOptions opts;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>();
  RunStats stats;
  // The picture is drawn into a multisampled buffer, resolved, then copied to the window.
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  // The resolved picture: the target of the resolve, the source for the window and for ReadPixels,
  // and the direct drawing target when there is no multisampling.
  GLuint fbo = 0, color = 0, depth = 0;
  // The size and sample count of the existing targets; a samples value of 1 or less tells Draw to
  // use fbo directly.
  int fboW = 0, fboH = 0, samples = 0;
  // Where the picture lies in the window's drawable area, in pixels.
  Rect picture;
  bool quit = false;
  SdlDevices devices;

  // Also runs after an Open that failed half way, hence the null checks. GL objects can only be
  // deleted while their context lives, and the context goes before its window.
  ~Impl() {
    devices.Close();
    if (gl) {
      DeleteTargets();
      renderer.reset();  // its GL objects go while the context still exists
      SDL_GL_DeleteContext(gl);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // GL ignores the name 0 in these calls, so this may run before any target exists or when there
  // are no multisampled ones.
  void DeleteTargets() {
    GLuint fbos[2] = {msFbo, fbo};
    GLuint rbos[3] = {msColor, msDepth, depth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbos);
    if (color) glDeleteTextures(1, &color);
    // Zeroing the names makes EnsureTargets see that nothing is left, and makes a second call
    // harmless.
    msFbo = msColor = msDepth = fbo = color = depth = 0;
  }

  // The picture fills the window: the 3D view takes the window's aspect and the interface
  // refits to it (Draw passes the new size on at once).
  void Layout() {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    picture = {0, 0, std::max(dw, 1), std::max(dh, 1)};
  }

  // Makes the framebuffers for the current picture size, or returns at once when they already fit,
  // so it is cheap to call every frame. Layout must have run first.
  bool EnsureTargets() {
    if (fbo && fboW == picture.w && fboH == picture.h) return true;
    DeleteTargets();
    fboW = picture.w;
    fboH = picture.h;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The driver's limit caps the request. One sample or none skips the multisampled buffer
    // altogether.
    samples = std::min(opts.msaa, static_cast<int>(maxSamples));
    if (samples > 1) {
      glGenFramebuffers(1, &msFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
      glGenRenderbuffers(1, &msColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, fboW, fboH);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
      glGenRenderbuffers(1, &msDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, fboW, fboH);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth);
      // A refused multisampled buffer is not an error: samples = 0 sends drawing to the plain
      // buffer made below, and the unused objects go with the next DeleteTargets.
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::Warn("multisampling is not available; drawing without it");
        samples = 0;
      }
    }
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fboW, fboH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // The resolve copies colour only, so this depth buffer serves the case where the scene is
    // drawn straight into fbo.
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, fboW, fboH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    // The check applies to the bound framebuffer, so it has to come before the unbinding.
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as unique_ptr needs it to be for deletion.
Window::~Window() = default;

namespace {

// A software GL driver allocates its binning memory per frame (dozens of 64 KiB blocks, and
// buffer copies above the default mapping threshold) and frees it when the frame is drawn.
// With the allocator's thresholds left to adapt, whether that memory went back to the kernel
// each frame (to be faulted in, zeroed, again in the next) depended on what the process had
// freed before: the same frame took twice the time after another scene had been drawn. Fixed
// thresholds keep the freed blocks for the next frame whatever came first.
void KeepFrameMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

}  // namespace

Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& opts) {
  KeepFrameMemory();
  // Touch and mouse are one pointer in the game: SDL must not invent one from the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return Error{std::string("cannot start SDL video: ") + SDL_GetError()};
  std::unique_ptr<Window> w(new Window());
  Impl& s = *w->impl_;
  s.opts = opts;
  s.stats.loadName = opts.loadName;
  if (s.opts.width <= 0 || s.opts.height <= 0) return Error{"window size must be positive"};
#ifdef __EMSCRIPTEN__
  // WebGL 2 is OpenGL ES 3.0; the picture is multisampled in its own buffer, not the canvas's.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opts.hidden) flags |= SDL_WINDOW_HIDDEN;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, ww = opts.width, wh = opts.height;
  if (opts.placement) {
    const Placement& p = *opts.placement;
    ww = std::clamp(p.width, 120, 8192);
    wh = std::clamp(p.height, 120, 8192);
    // Only a place whose middle is on a display still attached: a monitor unplugged since the
    // last run must not leave the window where no one sees it.
    SDL_Point mid{p.x + ww / 2, p.y + wh / 2};
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&mid, &bounds)) {
        x = p.x;
        y = p.y;
        break;
      }
    }
  }
  s.window = SDL_CreateWindow(opts.title.c_str(), x, y, ww, wh, flags);
  if (!s.window) return Error{std::string("cannot open the window: ") + SDL_GetError()};
  s.gl = SDL_GL_CreateContext(s.window);
  if (!s.gl) return Error{std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError()};
  SDL_GL_MakeCurrent(s.window, s.gl);
  SDL_GL_SetSwapInterval(opts.vsync ? 1 : 0);
#ifndef __EMSCRIPTEN__
  if (epoxy_gl_version() < 33) return Error{"OpenGL 3.3 or newer is needed, the driver offers " + std::to_string(epoxy_gl_version())};
#endif
  // A software rasteriser pays for every sample on the CPU, at start-up (clearing the buffers)
  // and in every frame; there the picture is drawn without multisampling.
  if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER)); name && IsSoftwareGl(name) && s.opts.msaa > 1) {
    log::Info("{}: software OpenGL, drawing without multisampling", name);
    s.opts.msaa = 0;
  }
  if (auto r = s.renderer->Init(); !r) return Error{r.error()};
  s.Layout();
  if (!s.EnsureTargets()) return Error{"cannot make the picture's framebuffer"};
  if (opts.audio) s.devices.OpenAudio();
  s.devices.OpenControllers();
  return w;
}

void Window::Attach(World& world) { impl_->devices.Attach(world, *this); }
void Window::Detach() { impl_->devices.Detach(); }

// Empties the whole event queue. quit stays set once it has been requested, so later calls keep
// returning false.
bool Window::PumpEvents() {
  Impl& s = *impl_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) s.quit = true;
    else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
      s.Layout();
    else s.devices.Handle(e, *this);
  }
  return !s.quit;
}

void Window::Draw(World& world) {
  Impl& s = *impl_;
  // Measured again each frame, so a size change is picked up even without a window event.
  s.Layout();
  s.EnsureTargets();
  Screen& screen = Screen::Of(world);
  // The game is told the picture's size, not the window's, so the bars lie outside its
  // coordinates. Updating it before drawing keeps the interface from lagging one frame behind.
  if (screen.width != s.fboW || screen.height != s.fboH) {
    screen.width = s.fboW;
    screen.height = s.fboH;
    RefreshAllCanvases(world);  // the interface follows a resized window at once
  }
  glBindFramebuffer(GL_FRAMEBUFFER, s.samples > 1 ? s.msFbo : s.fbo);
  s.renderer->Draw(world, s.fboW, s.fboH);
  if (s.samples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.fbo);
    // Resolves the samples into single pixels. GL requires equal source and target sizes for this,
    // which is why scaling or placing is left to a later copy.
    glBlitFramebuffer(0, 0, s.fboW, s.fboH, 0, 0, s.fboW, s.fboH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // A clear window, then the picture into its place.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(s.window, &dw, &dh);
  glViewport(0, 0, dw, dh);
  // A scissor rectangle left over from the renderer would limit both the clear and the copy below.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
  const Rect& p = s.picture;
  // Source and target have the same size, so nearest filtering copies pixel for pixel; only the
  // position changes.
  glBlitFramebuffer(0, 0, s.fboW, s.fboH, p.x, p.y, p.x + p.w, p.y + p.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Window::Present() { SDL_GL_SwapWindow(impl_->window); }

// Reads the offscreen picture rather than the window, so the result has no bars and still works
// after Present or with a hidden window. It yields four bytes per pixel, and the sizes come back
// through the references.
std::vector<unsigned char> Window::ReadPixels(int& width, int& height) {
  Impl& s = *impl_;
  width = s.fboW;
  height = s.fboH;
  std::vector<unsigned char> rows(static_cast<std::size_t>(width) * height * 4);
  // The software driver can hand back the picture before the last frame's drawing into it has
  // landed when the machine is busy (seen as a stale frame); finishing first makes the read exact.
  glFinish();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL reads bottom-up; images are stored top-down.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // Swaps rows from the outside in; with an odd height the middle row is already in place.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(y * stride), rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                     rows.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
  // Blending leaves arbitrary alpha in the picture, which would show as transparency in a saved
  // image, so every pixel is made opaque.
  for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  return rows;
}

Result<void> Window::Screenshot(const std::string& path) {
  int w = 0, h = 0;
  std::vector<unsigned char> px = ReadPixels(w, h);
  if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) return Error{"cannot write the screenshot " + path};
  return {};
}

Renderer& Window::renderer() { return *impl_->renderer; }

void Window::RecordFrame(float seconds) {
  impl_->stats.frameSeconds.push_back(seconds);
  impl_->stats.drawCalls.push_back(impl_->renderer->lastFrame().drawCalls);
  if (impl_->opts.frameLoad) impl_->stats.loads.push_back(impl_->opts.frameLoad());
}
const RunStats& Window::stats() const { return impl_->stats; }
Window::Rect Window::pictureRect() const { return impl_->picture; }

Placement Window::placement() const {
  Placement p;
  SDL_GetWindowPosition(impl_->window, &p.x, &p.y);
  SDL_GetWindowSize(impl_->window, &p.width, &p.height);
  return p;
}

#ifndef __EMSCRIPTEN__  // the browser's loop is in window_web.cpp
int RunWindowed(World& world, const WindowOptions& options, const std::function<bool(long)>& stop,
                const std::function<void()>& beforeFrame) {
  WindowOptions opts = options;
  Prefs* store = opts.rememberPlacement ? &world.prefs() : nullptr;
  if (store && !opts.placement && store->HasKey(kWindowPlacementKeys[2]) && store->HasKey(kWindowPlacementKeys[3])) {
    int v[4];
    for (int i = 0; i < 4; ++i) v[i] = store->GetInt(kWindowPlacementKeys[i], 0);
    opts.placement = Placement{v[0], v[1], v[2], v[3]};
  }
  auto opened = Window::Open(opts);
  if (!opened) {
    std::fprintf(stderr, "swarmgate: %s\n", opened.error().c_str());
    return 1;
  }
  Window& win = **opened;
  InstallRenderData(world);
  win.Attach(world);
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  long frames = 0;
  while (!stop(frames) && !world.failed()) {
    // Without a display's vsync (or with it refused) a fast machine would spin; hold the
    // frame rate down so the game does not burn a core for frames no one sees. The wait comes
    // before the next frame rather than after this one, so the last frame is not waited for.
    if (frames > 0 && opts.maxFps > 0) {
      auto next = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / opts.maxFps));
      if (auto left = next - Clock::now(); left > std::chrono::milliseconds(1))
        SDL_Delay(static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
    }
    if (!win.PumpEvents()) break;
    if (beforeFrame) beforeFrame();
    auto now = Clock::now();
    float dt = opts.fixedStep > 0 ? opts.fixedStep : std::chrono::duration<float>(now - last).count();
    if (frames == 0 && opts.fixedStep <= 0) dt = 1.0f / 60.0f;
    auto work = Clock::now();
    world.Step(dt);
    win.Draw(world);
    if (opts.stats) glFinish();  // so the time counts the drawing, not just issuing it
    win.RecordFrame(std::chrono::duration<float>(Clock::now() - work).count());
    if (opts.shotPath)
      if (std::string path = opts.shotPath(); !path.empty())
        if (auto r = win.Screenshot(path); !r) std::fprintf(stderr, "swarmgate: %s\n", r.error().c_str());
    win.Present();
    last = now;
    ++frames;
  }
  if (store) {
    Placement p = win.placement();
    const int v[4] = {p.x, p.y, p.width, p.height};
    for (int i = 0; i < 4; ++i) store->SetInt(kWindowPlacementKeys[i], v[i]);
  }
  int code = 0;
  if (!opts.screenshot.empty()) {
    if (auto r = win.Screenshot(opts.screenshot); !r) {
      std::fprintf(stderr, "swarmgate: %s\n", r.error().c_str());
      code = 1;
    }
  }
  if (opts.stats) std::printf("%s\n", win.stats().Report().c_str());
  return code;
}

#endif

}  // namespace sg::render
