// Wires the engine services into a world for the program: input, audio, ads and analytics,
// the bot, and the windowed loop when a renderer is built in.
#pragma once

#include <functional>

#include "app/options.h"
#include "platform/result.h"

namespace sg {
class World;
}

namespace sg::app {

Result<void> InstallServices(World& world, const Options& o);
// Per-frame work of the program before the world steps (the bot's input).
void BeforeFrame(World& world, const Options& o);
// Flushes files (events) at the end of a run; an error when one could not be written whole.
Result<void> FinishServices(World& world, const Options& o);
// The windowed loop; stop(frames) says when to end. Returns the exit status. Builds with a
// renderer set the loop at start-up (app/windowed.cpp); without one the program says so.
int RunWindowed(World& world, const Options& o, const std::function<bool(long)>& stop);
using WindowedLoop = int (*)(World& world, const Options& o, const std::function<bool(long)>& stop);
bool SetWindowedLoop(WindowedLoop loop);

}  // namespace sg::app
