// The settings pop-up of the interface: the sound and haptics switches, and the privacy,
// terms and rate-us screens of the ads-and-analytics service.
#pragma once

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace game {

class AudioManager;

class SettingsPanel : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<SettingsPanel>& r);

  // Class-wide switches: they last for the run, so a scene without a haptics component keeps
  // the last state.
  struct Switches {
    bool soundOff = false;
    bool hapticOff = false;
  };
  static Switches& switches(sg::World& world);

  sg::Ref<sg::GameObject> contentWithoutPrivacy;  // the pop-up's content without privacy settings
  sg::Ref<sg::GameObject> contentWithPrivacy;  // ... with privacy settings
  sg::Ref<sg::GameObject> soundOffButton;
  sg::Ref<sg::GameObject> hapticOffButton;
  sg::Ref<AudioManager> audio;

  void Start() override;

  // Applied by the interface at the start of every level.
  void ApplySoundSwitch();
  void ApplyHapticSwitch();
  void ToggleSound();
  void ToggleHaptics();

  // Opens the pop-up (this object) with the content the service asks for. Play pauses while
  // it is open: the time scale and the sound come back as they were when it closes.
  void OpenSettingsPopUp();
  void CloseSettingsPopUp();
  void OnDisable() override;
  void PrivacySettingsButtonClick();
  void PrivacyPolicyButtonClick();
  void TermsOfUseButtonClick();
  void ShowRateUsPopUpAfterLevel();
  void RateUsButtonClick();

 private:
  // The sound player; the pop-up may be closed (and never begun) when a level starts.
  AudioManager* Player();
  void Resume();

  bool pausing_ = false;
  float savedTimeScale_ = 1;
  bool savedAudioPaused_ = false;
};

}  // namespace game
