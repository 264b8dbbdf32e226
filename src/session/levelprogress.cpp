/*
 * Reads the saved position on creation and marks the bar from it; SaveLevel later steps that same
 * position and stores it, without redrawing the markers.
 */
#include "session/levelprogress.h"

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "session/level_cycle.h"

namespace game {

void levelprogress::Reflect(sg::TypeBuilder<levelprogress>& r) {
  r.Field("levelParent", &levelprogress::levelParent);
  r.Field("anims", &levelprogress::anims);
  r.Field("Currentlevel", &levelprogress::Currentlevel);
  r.Method("SaveLevel", &levelprogress::SaveLevel);
}

void levelprogress::Awake() {
  Currentlevel = cycle::SavedPosition(world().prefs());
  // The position is read before this exit, so SaveLevel still advances correctly in a scene with
  // no bar.
  if (!levelParent) return;
  for (int i = 0; i < levelParent->childCount(); ++i) {
    sg::Transform* step = levelParent->GetChild(i);
    // At position 2, steps 0 and 1 show the done marker, step 2 the current one, and 3 and 4 stay
    // untouched.
    if (i == Currentlevel) {
      if (sg::Transform* mark = step->GetChild(kCurrentMarker)) mark->gameObject().SetActive(true);
      if (i < static_cast<int>(anims.size()) && anims[i]) anims[i]->SetEnabled(true);
    } else if (i < Currentlevel) {
      if (sg::Transform* mark = step->GetChild(kDoneMarker)) mark->gameObject().SetActive(true);
    }
  }
}

void levelprogress::SaveLevel() {
  // Wraps after the last step: 3 becomes 4, then 4 becomes 0.
  Currentlevel = cycle::Next(Currentlevel);
  world().prefs().SetInt(keys::levelprogressNo.name, Currentlevel);
}

SG_REGISTER_COMPONENT(levelprogress)

}  // namespace game
