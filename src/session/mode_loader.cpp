#include "session/mode_loader.h"

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "session/ingame_ui.h"

namespace game {

void ModeLoader::Reflect(sg::TypeBuilder<ModeLoader>& r) {
  r.Method("Open", &ModeLoader::Open);
  r.Method("Close", &ModeLoader::Close);
  r.Method("LoadMode", &ModeLoader::LoadMode);
}

void ModeLoader::Open() { gameObject().SetActive(true); }
void ModeLoader::Close() { gameObject().SetActive(false); }

void ModeLoader::LoadMode(const std::string& scene) {
  if (!world().scenes().FindEntry(scene)) {
    sg::log::Warn("{}: no scene \"{}\" in the build list", gameObject().path(), scene);
    return;
  }
  // The level being left has started its mission: it ends here, before the next one starts.
  if (IngameUI* ui = IngameUI::Instance.get()) ui->AbandonLevel();
  world().scenes().LoadSceneAsync(scene);
}

SG_REGISTER_COMPONENT(ModeLoader)

}  // namespace game
