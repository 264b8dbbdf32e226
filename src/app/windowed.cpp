// The parts of the program that need the renderer, built only into the executable when the
// renderer is: the windowed loop, and the layout check's text metrics.
#include "app/layout_moments.h"
#include "app/services.h"
#include "platform/world.h"
#include "render/layout_check.h"
#include "render/text.h"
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
  // A size asked for, or a screenshot (whose size must not depend on the last run), is used
  // as given; otherwise the window comes back where the player left it.
  w.rememberPlacement = !o.sizeGiven && o.screenshot.empty();
  if (LayoutRun* run = world.TryGet<LayoutRun>()) w.shotPath = [run] { return run->TakeShotPath(); };
  return render::RunWindowed(world, w, stop, [&world, &o] {
#ifdef __EMSCRIPTEN__
    WebFrame(world);
#endif
    BeforeFrame(world, o);
  });
}

const bool kWindowed = SetWindowedLoop(&RunInWindow);

const bool kLayoutChecker = SetLayoutChecker([](World& world, int width, int height) {
  static render::TextCache texts;
  return render::CheckLayoutAt(world, texts, width, height);
});

}  // namespace
}  // namespace sg::app
