/*
 * Keeps one set of run counters inside the world and advances the load counters from the
 * scene-loaded callback.
 */
#include "session/run_stats.h"

#include <memory>

#include "platform/scene.h"
#include "platform/world.h"

namespace game {

RunStats& Stats(sg::World& world) {
  if (RunStats* s = world.TryGet<RunStats>()) return *s;
  return world.Install(std::make_unique<RunStats>());
}

void TrackSceneLoads(sg::World& world) {
  RunStats& stats = Stats(world);
  world.scenes().onLoaded.push_back([&stats](const std::string&, int) {
    ++stats.sceneLoads;
    // Copied, not incremented: a second load after 3 ended levels still leaves 3.
    stats.levelsMovedOn = stats.levelsEnded();
  });
}

}  // namespace game
