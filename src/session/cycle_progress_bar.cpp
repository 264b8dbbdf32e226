/*
 * Shows the saved place in the level cycle on a row of step objects and moves that place forward.
 * Awake reads the position and switches on markers once; AdvanceCycle changes and stores the
 * number without redrawing, so the new position shows when a bar next wakes.
 */
#include "session/cycle_progress_bar.h"

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "session/level_cycle.h"

namespace game {

void CycleProgressBar::Reflect(sg::TypeBuilder<CycleProgressBar>& r) {
  r.Field("steps", &CycleProgressBar::steps);
  r.Field("stepAnimators", &CycleProgressBar::stepAnimators);
  r.Field("currentStep", &CycleProgressBar::currentStep);
  r.Method("AdvanceCycle", &CycleProgressBar::AdvanceCycle);
}

void CycleProgressBar::Awake() {
  currentStep = cycle::SavedPosition(world().prefs());
  if (!steps) return;
  for (int i = 0; i < steps->childCount(); ++i) {
    sg::Transform* step = steps->GetChild(i);
    // With currentStep 2, steps 0 and 1 get the done marker, step 2 gets the current marker and
    // its animator, and later steps are untouched.
    if (i == currentStep) {
      if (sg::Transform* mark = step->GetChild(kCurrentMarker)) mark->gameObject().SetActive(true);
      // The animator list is filled separately from the step children, so it may be shorter or
      // hold empty entries.
      if (i < static_cast<int>(stepAnimators.size()) && stepAnimators[i]) stepAnimators[i]->SetEnabled(true);
    } else if (i < currentStep) {
      if (sg::Transform* mark = step->GetChild(kDoneMarker)) mark->gameObject().SetActive(true);
    }
  }
}

void CycleProgressBar::AdvanceCycle() {
  currentStep = cycle::Next(currentStep);
  world().prefs().SetInt(keys::levelprogressNo.name, currentStep);
}

SG_REGISTER_COMPONENT(CycleProgressBar)

}  // namespace game
