/*
 * Requests the menu scene from Awake, so nothing else in the boot scene has to trigger it.
 */
#include "session/boot_loader.h"

#include "platform/field_traits.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace game {

void BootLoader::Reflect(sg::TypeBuilder<BootLoader>&) {}

void BootLoader::Awake() { world().scenes().LoadScene(kMenuScene); }

SG_REGISTER_COMPONENT(BootLoader)

}  // namespace game
