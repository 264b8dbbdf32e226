// The swarmgate program: command line, headless and windowed loops.
#pragma once

namespace sg::app {

int Main(int argc, char** argv);

}  // namespace sg::app
