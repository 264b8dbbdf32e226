/*
 * Loads the haptic and sound switches from the preferences and plays touch feedback on request.
 * Awake reads both keys, then writes the haptic one back through EnableHaptics or DisableHaptics,
 * which keep canVibrate and the stored value in step. The Vibrate methods all pass through Feel,
 * which drops the request when haptics are off or the platform offers no vibration.
 */
#include "services/vibration_manager.h"

#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/vibration.h"
#include "platform/world.h"
#include "session/prefs_keys.h"

namespace game {

void VibrationManager::Reflect(sg::TypeBuilder<VibrationManager>& r) {
  r.Field("canVibrate", &VibrationManager::canVibrate);
  r.Field("savedSoundOff", &VibrationManager::savedSoundOff);
  r.Method("EnableHaptics", &VibrationManager::EnableHaptics);
  r.Method("DisableHaptics", &VibrationManager::DisableHaptics);
  r.Method("VibratePeek", &VibrationManager::VibratePeek);
  r.Method("VibrateFail", &VibrationManager::VibrateFail);
  r.Method("VibrateCollect", &VibrationManager::VibrateCollect);
  r.Method("VibrateSuccess", &VibrationManager::VibrateSuccess);
  r.Method("VibrateCoin", &VibrationManager::VibrateCoin);
}

void VibrationManager::Awake() {
  // The first component to wake becomes the shared instance; another one waking while it is set
  // leaves it alone.
  if (!instance) instance = this;
  sg::Prefs& prefs = world().prefs();
  savedSoundOff = prefs.GetInt(keys::sound.name, keys::sound.def);
  // The key stores "off", so only 1 disables haptics. A stray value such as 5 counts as on, and
  // the write-back below turns it into 0.
  canVibrate = prefs.GetInt(keys::haptic.name, keys::haptic.def) != 1;
  SaveHapticSwitch();
}

// Writes the switch back, so the key exists once the game has run.
void VibrationManager::SaveHapticSwitch() {
  if (canVibrate) EnableHaptics();
  else DisableHaptics();
}

void VibrationManager::EnableHaptics() {
  world().prefs().SetInt(keys::haptic.name, 0);
  canVibrate = true;
}

void VibrationManager::DisableHaptics() {
  world().prefs().SetInt(keys::haptic.name, 1);
  canVibrate = false;
}

namespace {
void Feel(sg::World& w, bool on, sg::HapticKind kind) {
  if (!on) return;
  if (auto* v = w.TryGet<sg::Vibration>()) {
    // Plain goes to the basic vibration call, while the other kinds are passed on as haptic
    // effects.
    if (kind == sg::HapticKind::Plain) v->Vibrate();
    else v->Haptic(kind);
  }
}
}  // namespace

// The effect does not follow the method name here: a peek plays the Failure effect, and
// VibrateFail plays the plain vibration.
void VibrationManager::VibratePeek() { Feel(world(), canVibrate, sg::HapticKind::Failure); }
void VibrationManager::VibrateFail() { Feel(world(), canVibrate, sg::HapticKind::Plain); }
void VibrationManager::VibrateCollect() { Feel(world(), canVibrate, sg::HapticKind::Heavy); }
void VibrationManager::VibrateSuccess() { Feel(world(), canVibrate, sg::HapticKind::Success); }
void VibrationManager::VibrateCoin() { Feel(world(), canVibrate, sg::HapticKind::Medium); }

SG_REGISTER_COMPONENT(VibrationManager)

}  // namespace game
