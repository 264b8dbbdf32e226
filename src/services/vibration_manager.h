// The haptics component of a scene: five kinds of touch feedback, all silent when the player
// has switched haptics off. It also holds the saved sound switch for the settings panel.
#pragma once

#include "platform/component.h"
#include "platform/object.h"

namespace game {

class VibrationManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<VibrationManager>& r);
  static inline sg::Ref<VibrationManager> instance;

  bool canVibrate = true;
  int savedSoundOff = 0;  // 1: sound switched off

  void Awake() override;

  void SaveHapticSwitch();
  void EnableHaptics();
  void DisableHaptics();
  bool SoundOff() const { return savedSoundOff != 0; }

  void VibratePeek();
  void VibrateFail();
  void VibrateCollect();
  void VibrateSuccess();
  void VibrateCoin();
};

}  // namespace game
