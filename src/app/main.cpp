#include "app/app.h"

#ifdef __EMSCRIPTEN__
// In the browser the windowed loop leaves Main by unwinding, with Main's frame (the world)
// kept for the page's animation frames. main must hold nothing to clean up, or the unwinding
// through it would give that frame back to the stack.
int main(int argc, char** argv) {
  static const sg::app::FrameObserver none;
  return sg::app::Main(argc, argv, none);
}
#else
int main(int argc, char** argv) { return sg::app::Main(argc, argv); }
#endif
