// The browser build's ties to its page: the saved progress copied to the page's storage after
// each write, and a state query the page's tests read.
#pragma once

namespace sg {
class World;
}

namespace sg::app {

// Per frame, before the world steps: remembers the world for the state query and, when the
// store has been written since the last frame, asks the page to copy it to its storage.
void WebFrame(World& world);

}  // namespace sg::app
