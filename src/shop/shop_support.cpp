/*
 * Lets shop code reach the interface, sound, vibration and ads without testing for them, as calls
 * to an absent service are dropped.
 */
#include "shop/shop_support.h"

#include "platform/prefs.h"
#include "platform/transform.h"
#include "platform/world.h"
#include "services/admanager.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/ingame_ui.h"
#include "session/prefs_keys.h"

namespace game::shop {

IngameUI* Ui(const sg::Ref<IngameUI>& linked) { return linked ? linked.get() : IngameUI::Instance.get(); }

int LevelNo(sg::World& world, const sg::Ref<IngameUI>& linked) {
  // The interface's number wins; the saved one is read only without an interface.
  if (IngameUI* ui = Ui(linked)) return ui->levelNoPref;
  return world.prefs().GetInt(keys::levelNoPref.name, keys::levelNoPref.def);
}

void PlaySound(const std::string& name) {
  if (AudioManager* am = AudioManager::instance.get()) am->Play(name);
}

void VibrateSuccess() {
  if (VibrationManager* vm = VibrationManager::instance.get()) vm->VibrateSuccess();
}

void RequestReward(const std::string& placement, const sg::Object& owner, std::function<void(bool)> grant) {
  admanager* ads = admanager::Instance.get();
  if (!ads) return;
  // The weak link doesn't keep the owner's lifetime record. Grants capture the owner's raw
  // pointer, so they mustn't run once it is gone.
  std::weak_ptr<sg::Lifetime> life = owner.lifetime();
  ads->OnRewardButtonClicked(placement, [life, grant = std::move(grant)](bool ok) {
    auto l = life.lock();
    if (l && l->alive) grant(ok);
  });
}

void CoverMenu(IngameUI* ui, sg::Ref<sg::GameObject>& covered, bool cover) {
  if (cover) {
    // Only a visible menu is remembered, so a menu already hidden stays hidden on closing, and
    // covering twice keeps the first record.
    if (ui && ui->menuPanel && ui->menuPanel->activeSelf()) {
      covered = ui->menuPanel;
      covered->SetActive(false);
    }
  } else if (covered) {
    covered->SetActive(true);
    covered.reset();
  }
}

void ShowOnlyChild(sg::Transform* holder, int index) {
  if (!holder) return;
  for (int i = 0; i < holder->childCount(); ++i) holder->GetChild(i)->gameObject().SetActive(i == index);
}

}  // namespace game::shop
