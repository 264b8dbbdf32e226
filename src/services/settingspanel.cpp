/*
 * Backs a settings pop-up whose buttons change sound and haptics, pause play and open the
 * service's legal and rating screens. CheckSound and CheckHaptic bring the world-held Switches in
 * line with VibrationManager and then update the player and buttons. SoundClick and HapticClick
 * work the other way, changing the switch first and passing it on. OpenSettingsPopUp stores the
 * time scale and audio state that Resume later puts back, whether the panel is closed by its
 * button or simply disabled.
 */
#include "services/settingspanel.h"

#include "platform/ads_service.h"
#include "platform/audio.h"
#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "services/vibration_manager.h"
#include "session/class_wide.h"
#include "session/prefs_keys.h"

namespace game {

// `aM` is not registered here, as it is taken from AudioManager::instance when the panel runs.
void Settingspanel::Reflect(sg::TypeBuilder<Settingspanel>& r) {
  r.Field("groupA", &Settingspanel::groupA);
  r.Field("groupB", &Settingspanel::groupB);
  r.Field("soundOffButton", &Settingspanel::soundOffButton);
  r.Field("hapticOffButton", &Settingspanel::hapticOffButton);
  r.Method("CheckSound", &Settingspanel::CheckSound);
  r.Method("CheckHaptic", &Settingspanel::CheckHaptic);
  r.Method("SoundClick", &Settingspanel::SoundClick);
  r.Method("HapticClick", &Settingspanel::HapticClick);
  r.Method("OpenSettingsPopUp", &Settingspanel::OpenSettingsPopUp);
  r.Method("CloseSettingsPopUp", &Settingspanel::CloseSettingsPopUp);
  r.Method("PrivacySettingsButtonClick", &Settingspanel::PrivacySettingsButtonClick);
  r.Method("PrivacyPolicyButtonClick", &Settingspanel::PrivacyPolicyButtonClick);
  r.Method("TermsOfUseButtonClick", &Settingspanel::TermsOfUseButtonClick);
  r.Method("ShowRateUsPopUpAfterLevel", &Settingspanel::ShowRateUsPopUpAfterLevel);
  r.Method("RateUsButtonClick", &Settingspanel::RateUsButtonClick);
}

// Switches are created on first use with sound and haptics both on, then live with the world
// instead of with any single panel.
Settingspanel::Switches& Settingspanel::switches(sg::World& world) { return ClassWide<Switches>(world); }

void Settingspanel::Start() { aM = AudioManager::instance; }

// Retries the lookup when Start has not run or found no player at the time. Null remains possible
// and each caller checks for it.
AudioManager* Settingspanel::Player() {
  if (!aM) aM = AudioManager::instance;
  return aM.get();
}

void Settingspanel::CheckSound() {
  Switches& s = switches(world());
  // Only overwrites the shared flag when there is a manager to ask; otherwise the last known state
  // is applied to the player again.
  if (VibrationManager* vm = VibrationManager::instance.get()) s.soundOff = vm->CheckSound();
  if (s.soundOff) {
    if (AudioManager* am = Player()) am->Mute(true);
    if (soundOffButton) soundOffButton->SetActive(true);
  } else {
    if (AudioManager* am = Player()) am->Mute(false);
  }
}

void Settingspanel::CheckHaptic() {
  VibrationManager* vm = VibrationManager::instance.get();
  if (!vm) return;
  Switches& s = switches(world());
  // The two flags have opposite senses: canVibrate false gives hapticOff true, which shows the off
  // button.
  s.hapticOff = !vm->canVibrate;
  if (hapticOffButton) hapticOffButton->SetActive(s.hapticOff);
}

void Settingspanel::SoundClick() {
  Switches& s = switches(world());
  s.soundOff = !s.soundOff;
  if (AudioManager* am = Player()) am->Mute(s.soundOff);
  // Writes 1 for off and 0 for on, whether or not a player was there to mute, so the choice is
  // kept either way.
  world().prefs().SetInt(keys::sound.name, s.soundOff ? 1 : 0);
  // The switch shows its "off" look exactly while sound is off.
  if (soundOffButton) soundOffButton->SetActive(s.soundOff);
}

void Settingspanel::HapticClick() {
  Switches& s = switches(world());
  s.hapticOff = !s.hapticOff;
  // This method saves nothing itself; it only tells the manager which way the switch went. The
  // shared flag and the button change even with no manager present.
  if (VibrationManager* vm = VibrationManager::instance.get()) {
    if (s.hapticOff) vm->StopVibration();
    else vm->OnVibration();
  }
  if (hapticOffButton) hapticOffButton->SetActive(s.hapticOff);
}

void Settingspanel::OpenSettingsPopUp() {
  gameObject().SetActive(true);
  // Guards the saved values. If opening twice stored them twice, the second round would save a
  // time scale of 0 and Resume would restore that.
  if (!pausing_) {
    pausing_ = true;
    sg::Time& time = world().time();
    savedTimeScale_ = time.timeScale;
    time.timeScale = 0;
    if (auto* audio = world().TryGet<sg::Audio>()) {
      // Read before SetPaused(true), because afterwards the earlier state could no longer be told
      // apart from this panel's own pause.
      savedAudioPaused_ = audio->paused();
      audio->SetPaused(true);
    }
  }
  auto* ads = world().TryGet<sg::AdsService>();
  // A missing service counts as no privacy settings, so groupA is shown and groupB hidden.
  bool privacy = ads && ads->ShouldShowPrivacySettings();
  if (groupA) groupA->SetActive(!privacy);
  if (groupB) groupB->SetActive(privacy);
}

void Settingspanel::CloseSettingsPopUp() {
  gameObject().SetActive(false);
  // Called directly as well as from OnDisable; whichever comes first restores play and the other
  // returns at once.
  Resume();
}

// Closed some other way (a level ending, the scene going): play goes on all the same.
void Settingspanel::OnDisable() { Resume(); }

void Settingspanel::Resume() {
  if (!pausing_) return;
  // Cleared so that the saved values are used once only. Running again later would force an
  // outdated time scale on the game.
  pausing_ = false;
  world().time().timeScale = savedTimeScale_;
  if (auto* audio = world().TryGet<sg::Audio>()) audio->SetPaused(savedAudioPaused_);
}

// This and the four handlers below do nothing when the world has no ads service, so the buttons
// can stay in such a scene.
void Settingspanel::PrivacySettingsButtonClick() {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->ShowPrivacySettings();
}
void Settingspanel::PrivacyPolicyButtonClick() {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->ShowPrivacyPolicy();
}
void Settingspanel::TermsOfUseButtonClick() {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->ShowTermsOfUse();
}
void Settingspanel::ShowRateUsPopUpAfterLevel() {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->ShowRateUs();
}
void Settingspanel::RateUsButtonClick() {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->RateUsPressed();
}

SG_REGISTER_COMPONENT(Settingspanel)

}  // namespace game
