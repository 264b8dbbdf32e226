/*
 * Requests the menu scene by name straight from Awake, without waiting for Start or reading saved
 * progress.
 */
#include "session/load_scene.h"

#include "platform/field_traits.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace game {

void LoadScene::Reflect(sg::TypeBuilder<LoadScene>&) {}

void LoadScene::Awake() { world().scenes().LoadScene(kMenuScene); }

SG_REGISTER_COMPONENT(LoadScene)

}  // namespace game
