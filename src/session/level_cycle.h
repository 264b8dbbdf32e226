// The five-step level cycle: four levels of the rocket-run scene, then one of the base
// scene. The menu, the progress bar and the interface's moving on all use this one rule.
#pragma once

#include "platform/prefs.h"
#include "session/prefs_keys.h"

namespace game::cycle {

inline constexpr int kSteps = 5;
inline constexpr int kLastStep = kSteps - 1;
// Build indices of the two level scenes.
inline constexpr int kRocketRunScene = 1;
inline constexpr int kBaseScene = 2;

inline int SceneFor(int position) { return position == kLastStep ? kBaseScene : kRocketRunScene; }
inline int Next(int position) { return position == kLastStep ? 0 : position + 1; }
// The saved position; a value outside the cycle (a damaged store) is brought back into it, so
// the cycle cannot run away from its base level.
inline int SavedPosition(const sg::Prefs& prefs) {
  return prefs.GetIntClamped(keys::levelprogressNo.name, keys::levelprogressNo.def, 0, kLastStep);
}

}  // namespace game::cycle
