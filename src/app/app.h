// The swarmgate program: command line, headless and windowed loops.
#pragma once

#include <functional>

namespace sg {
class World;
}

namespace sg::app {

// Called after every headless frame with the frames run so far; long runs check the game
// between frames with it (tests). The program itself passes none.
using FrameObserver = std::function<void(World& world, long frames)>;

int Main(int argc, char** argv, const FrameObserver& observe = {});

}  // namespace sg::app
