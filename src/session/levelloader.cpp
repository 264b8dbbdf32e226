/*
 * Turns the saved cycle position into a build index once, in Start, and loads it after the delay:
 * positions 0 to 3 give scene 1, position 4 gives scene 2.
 */
#include "session/levelloader.h"

#include "platform/field_traits.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "session/level_cycle.h"

namespace game {

void levelloader::Reflect(sg::TypeBuilder<levelloader>& r) { r.Method("LoadScene", &levelloader::LoadScene); }

void levelloader::Start() {
  Currentlevel = cycle::SceneFor(cycle::SavedPosition(world().prefs()));
  Invoke("LoadScene", kDelay);
}

void levelloader::LoadScene() { world().scenes().LoadScene(Currentlevel); }

SG_REGISTER_COMPONENT(levelloader)

}  // namespace game
