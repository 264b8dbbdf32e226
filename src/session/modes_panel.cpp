#include "session/modes_panel.h"

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "session/level_interface.h"

namespace game {

void ModesPanel::Reflect(sg::TypeBuilder<ModesPanel>& r) {
  r.Method("Open", &ModesPanel::Open);
  r.Method("Close", &ModesPanel::Close);
  r.Method("LoadMode", &ModesPanel::LoadMode);
}

void ModesPanel::Open() { gameObject().SetActive(true); }
void ModesPanel::Close() { gameObject().SetActive(false); }

void ModesPanel::LoadMode(const std::string& scene) {
  if (!world().scenes().FindEntry(scene)) {
    sg::log::Warn("{}: no scene \"{}\" in the build list", gameObject().path(), scene);
    return;
  }
  // The level being left has started its mission: it ends here, before the next one starts.
  if (LevelInterface* ui = LevelInterface::Instance.get()) ui->AbandonLevel();
  world().scenes().LoadSceneAsync(scene);
}

SG_REGISTER_COMPONENT(ModesPanel)

}  // namespace game
