/*
 * Start turns the saved position into a scene index once and queues LoadLevelScene by its
 * registered name, so the delayed load uses the index fixed at that moment.
 */
#include "session/menu_level_loader.h"

#include "platform/field_traits.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "session/level_cycle.h"

namespace game {

void MenuLevelLoader::Reflect(sg::TypeBuilder<MenuLevelLoader>& r) { r.Method("LoadLevelScene", &MenuLevelLoader::LoadLevelScene); }

void MenuLevelLoader::Start() {
  sceneIndex_ = cycle::SceneFor(cycle::SavedPosition(world().prefs()));
  Invoke("LoadLevelScene", kDelay);
}

void MenuLevelLoader::LoadLevelScene() { world().scenes().LoadScene(sceneIndex_); }

SG_REGISTER_COMPONENT(MenuLevelLoader)

}  // namespace game
