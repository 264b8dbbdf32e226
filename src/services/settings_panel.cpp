/*
 * Runs the settings pop-up: it mutes or unmutes the sound player, switches haptics, freezes the
 * game while open and forwards the privacy, terms and rating buttons to the ads service. The
 * switch state sits in a Switches object held by the world, so panels of this class in later
 * scenes share it. The Apply methods pull the saved state from VibrationManager into those
 * switches, while the Toggle methods flip them and push the result out. Opening and closing meet
 * in Resume, which undoes the pause once per opening.
 */
#include "services/settings_panel.h"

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

// `audio` is left out because Start and Player fill it from AudioManager::instance at run time.
void SettingsPanel::Reflect(sg::TypeBuilder<SettingsPanel>& r) {
  r.Field("contentWithoutPrivacy", &SettingsPanel::contentWithoutPrivacy);
  r.Field("contentWithPrivacy", &SettingsPanel::contentWithPrivacy);
  r.Field("soundOffButton", &SettingsPanel::soundOffButton);
  r.Field("hapticOffButton", &SettingsPanel::hapticOffButton);
  r.Method("ApplySoundSwitch", &SettingsPanel::ApplySoundSwitch);
  r.Method("ApplyHapticSwitch", &SettingsPanel::ApplyHapticSwitch);
  r.Method("ToggleSound", &SettingsPanel::ToggleSound);
  r.Method("ToggleHaptics", &SettingsPanel::ToggleHaptics);
  r.Method("OpenSettingsPopUp", &SettingsPanel::OpenSettingsPopUp);
  r.Method("CloseSettingsPopUp", &SettingsPanel::CloseSettingsPopUp);
  r.Method("PrivacySettingsButtonClick", &SettingsPanel::PrivacySettingsButtonClick);
  r.Method("PrivacyPolicyButtonClick", &SettingsPanel::PrivacyPolicyButtonClick);
  r.Method("TermsOfUseButtonClick", &SettingsPanel::TermsOfUseButtonClick);
  r.Method("ShowRateUsPopUpAfterLevel", &SettingsPanel::ShowRateUsPopUpAfterLevel);
  r.Method("RateUsButtonClick", &SettingsPanel::RateUsButtonClick);
}

// The first call in a world installs a Switches with both flags false. Later calls return that
// same object, so a change made through the reference is seen by every panel of this class.
SettingsPanel::Switches& SettingsPanel::switches(sg::World& world) { return ClassWide<Switches>(world); }

void SettingsPanel::Start() { audio = AudioManager::instance; }

// Looks the player up again whenever the reference is empty, which covers calls made before Start
// has run. The result can still be null, so callers test it.
AudioManager* SettingsPanel::Player() {
  if (!audio) audio = AudioManager::instance;
  return audio.get();
}

void SettingsPanel::ApplySoundSwitch() {
  Switches& s = switches(world());
  // The saved switch wins when a VibrationManager exists. Without one, soundOff keeps the value
  // from an earlier scene, or false in a fresh run.
  if (VibrationManager* haptics = VibrationManager::instance.get()) s.soundOff = haptics->SoundOff();
  if (s.soundOff) {
    if (AudioManager* player = Player()) player->Mute(true);
    if (soundOffButton) soundOffButton->SetActive(true);
  } else {
    if (AudioManager* player = Player()) player->Mute(false);
  }
}

void SettingsPanel::ApplyHapticSwitch() {
  VibrationManager* haptics = VibrationManager::instance.get();
  // Without a manager there is no state to read, so both the shared flag and the button stay as
  // they are.
  if (!haptics) return;
  Switches& s = switches(world());
  s.hapticOff = !haptics->canVibrate;
  if (hapticOffButton) hapticOffButton->SetActive(s.hapticOff);
}

void SettingsPanel::ToggleSound() {
  Switches& s = switches(world());
  s.soundOff = !s.soundOff;
  if (AudioManager* player = Player()) player->Mute(s.soundOff);
  // Stored inverted, 1 for off: a first click with sound on sets soundOff to true, mutes the
  // player and writes 1. VibrationManager reads this key back in its Awake.
  world().prefs().SetInt(keys::sound.name, s.soundOff ? 1 : 0);
  // The switch shows its "off" look exactly while sound is off.
  if (soundOffButton) soundOffButton->SetActive(s.soundOff);
}

void SettingsPanel::ToggleHaptics() {
  Switches& s = switches(world());
  s.hapticOff = !s.hapticOff;
  // The preference is written by EnableHaptics and DisableHaptics, not here. With no manager in
  // the scene the flip lives only in the shared switch.
  if (VibrationManager* haptics = VibrationManager::instance.get()) {
    if (s.hapticOff) haptics->DisableHaptics();
    else haptics->EnableHaptics();
  }
  if (hapticOffButton) hapticOffButton->SetActive(s.hapticOff);
}

void SettingsPanel::OpenSettingsPopUp() {
  gameObject().SetActive(true);
  // A second call while already open must not save again: it would record the time scale 0 set
  // below, and closing would then leave the game frozen.
  if (!pausing_) {
    pausing_ = true;
    sg::Time& time = world().time();
    savedTimeScale_ = time.timeScale;
    time.timeScale = 0;
    if (auto* audio = world().TryGet<sg::Audio>()) {
      // Remembers whether audio was already paused, so closing does not start sound that something
      // else had stopped.
      savedAudioPaused_ = audio->paused();
      audio->SetPaused(true);
    }
  }
  auto* ads = world().TryGet<sg::AdsService>();
  // Without an ads service this is false and the content without privacy settings is shown.
  // Exactly one of the two contents ends up active.
  bool privacy = ads && ads->ShouldShowPrivacySettings();
  if (contentWithoutPrivacy) contentWithoutPrivacy->SetActive(!privacy);
  if (contentWithPrivacy) contentWithPrivacy->SetActive(privacy);
}

void SettingsPanel::CloseSettingsPopUp() {
  gameObject().SetActive(false);
  // Harmless if deactivating the object has already led to Resume through OnDisable, since the
  // second call finds pausing_ cleared.
  Resume();
}

// Closed some other way (a level ending, the scene going): play goes on all the same.
void SettingsPanel::OnDisable() { Resume(); }

void SettingsPanel::Resume() {
  // Disabling a panel that never opened must not touch the clock, or it would overwrite a running
  // slow motion with the stored default of 1.
  if (!pausing_) return;
  pausing_ = false;
  world().time().timeScale = savedTimeScale_;
  if (auto* audio = world().TryGet<sg::Audio>()) audio->SetPaused(savedAudioPaused_);
}

void SettingsPanel::PrivacySettingsButtonClick() {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->ShowPrivacySettings();
}
void SettingsPanel::PrivacyPolicyButtonClick() {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->ShowPrivacyPolicy();
}
void SettingsPanel::TermsOfUseButtonClick() {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->ShowTermsOfUse();
}
void SettingsPanel::ShowRateUsPopUpAfterLevel() {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->ShowRateUs();
}
void SettingsPanel::RateUsButtonClick() {
  if (auto* ads = world().TryGet<sg::AdsService>()) ads->RateUsPressed();
}

SG_REGISTER_COMPONENT(SettingsPanel)

}  // namespace game
