// The windowed loop of the program, built only into the executable when the renderer is.
#include "app/services.h"
#include "render/window_app.h"
#ifdef __EMSCRIPTEN__
#include "app/web.h"
#endif

namespace sg::app {
namespace {

int RunInWindow(World& world, const Options& o, const std::function<bool(long)>& stop) {
  render::WindowOptions w;
  w.width = o.width;
  w.height = o.height;
  w.screenshot = o.screenshot;
  w.stats = o.stats;
  return render::RunWindowed(world, w, stop, [&world, &o] {
#ifdef __EMSCRIPTEN__
    WebFrame(world);
#endif
    BeforeFrame(world, o);
  });
}

const bool kWindowed = SetWindowedLoop(&RunInWindow);

}  // namespace
}  // namespace sg::app
