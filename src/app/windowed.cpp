// The parts of the program that need the renderer, built only into the executable when the
// renderer is: the windowed loop, and the layout check's text metrics.
#include "app/layout_moments.h"
#include "app/services.h"
#include "platform/world.h"
#include "render/layout_check.h"
#include "render/text.h"
#include "render/window_app.h"
#include "rocketrun/swarm_controller.h"
#include "session/level_interface.h"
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
  if (o.stats) {
    // The rockets of the player's swarm: a benchmark reads the frame times at the swarm's
    // full size apart from those of the menu and of the swarm still growing.
    w.loadName = "swarm rockets";
    w.frameLoad = [] {
      const game::LevelInterface* ui = game::LevelInterface::Instance.get();
      const game::SwarmController* swarm = ui ? ui->swarm.get() : nullptr;
      return swarm ? swarm->rocketObjects() : 0;
    };
  }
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
