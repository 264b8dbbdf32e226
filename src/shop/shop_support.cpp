/*
 * Helpers that let shop code run in scenes without an interface, sound, haptics or ads: a missing
 * service makes the call do nothing, and a missing interface makes the level number come from the
 * preferences.
 */
#include "shop/shop_support.h"

#include "platform/prefs.h"
#include "platform/transform.h"
#include "platform/world.h"
#include "services/ad_manager.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/level_interface.h"
#include "session/prefs_keys.h"

namespace game::shop {

LevelInterface* InterfaceOf(const sg::Ref<LevelInterface>& linked) { return linked ? linked.get() : LevelInterface::Instance.get(); }

int LevelNumber(sg::World& world, const sg::Ref<LevelInterface>& linked) {
  if (LevelInterface* ui = InterfaceOf(linked)) return ui->levelNumber;
  return world.prefs().GetInt(keys::levelNoPref.name, keys::levelNoPref.def);
}

void PlaySound(const std::string& name) {
  if (AudioManager* audio = AudioManager::instance.get()) audio->Play(name);
}

void VibrateSuccess() {
  if (VibrationManager* haptics = VibrationManager::instance.get()) haptics->VibrateSuccess();
}

void RequestReward(const std::string& placement, const sg::Object& owner, std::function<void(bool)> grant) {
  AdManager* ads = AdManager::Instance.get();
  if (!ads) return;
  // The ad can finish after the owner is destroyed, and the grant may hold a bare pointer to it,
  // so a weak link to the owner's lifetime is kept and tested before granting.
  std::weak_ptr<sg::Lifetime> life = owner.lifetime();
  ads->ShowRewarded(placement, [life, grant = std::move(grant)](bool ok) {
    auto l = life.lock();
    if (l && l->alive) grant(ok);
  });
}

void CoverMenu(LevelInterface* ui, sg::Ref<sg::GameObject>& covered, bool cover) {
  if (cover) {
    // Only a menu that is showing is remembered, so covering twice keeps the first record, and
    // uncovering does not bring up a menu that was already hidden.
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
