#include "app/services.h"

#include <cstdio>

#include "platform/world.h"

namespace sg::app {

Result<void> InstallServices(World& world, const Options& o) {
  (void)world;
  (void)o;
  return {};
}

void BeforeFrame(World& world, const Options& o) {
  (void)world;
  (void)o;
}

void FinishServices(World& world, const Options& o) {
  (void)world;
  (void)o;
}

int RunWindowed(World& world, const Options& o, const std::function<bool(long)>& stop) {
  (void)world;
  (void)o;
  (void)stop;
  std::fprintf(stderr, "swarmgate: the windowed mode is not built yet; use --headless\n");
  return 1;
}

}  // namespace sg::app
