#include "app/app.h"

#include <cstdio>

namespace sg::app {

int Main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("swarmgate");
  return 0;
}

}  // namespace sg::app
