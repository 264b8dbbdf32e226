// Frame time as the game reads it: scaled and unscaled, the global time scale, the fixed
// physics step.
#pragma once

#include <cstdint>

namespace sg {

struct Time {
  // Scaled: what game logic counts. Inside FixedUpdate deltaTime is the fixed step.
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  double time = 0;
  double unscaledTime = 0;
  double fixedTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  // A long hitch is cut to this many seconds so a stalled frame cannot tunnel through walls.
  float maximumDeltaTime = 1.0f / 3.0f;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
  float frameDeltaTime = 0;  // the frame's scaled step, kept while deltaTime holds the fixed step
};

}  // namespace sg
