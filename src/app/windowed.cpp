// The windowed loop of the program, built only into the executable when the renderer is.
#include "app/services.h"
#include "render/window_app.h"

namespace sg::app {
namespace {

int RunInWindow(World& world, const Options& o, const std::function<bool(long)>& stop) {
  render::WindowOptions w;
  w.width = o.width;
  w.height = o.height;
  w.screenshot = o.screenshot;
  w.stats = o.stats;
  // A size asked for, or a screenshot (whose size must not depend on the last run), is used
  // as given; otherwise the window comes back where the player left it.
  w.rememberPlacement = !o.sizeGiven && o.screenshot.empty();
  return render::RunWindowed(world, w, stop, [&world, &o] { BeforeFrame(world, o); });
}

const bool kWindowed = SetWindowedLoop(&RunInWindow);

}  // namespace
}  // namespace sg::app
