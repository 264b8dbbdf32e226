// A supply drop of a plane level: it falls into place, shows a "collect" hint for a moment, and
// when the player's object touches it raises the level's rocket model by one.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/ui_widgets.h"
#include "plane/fwd.h"

namespace sg {
class Collider;
}

namespace game {

class gamemanager;

class airDrop : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<airDrop>& r);

  static constexpr float kFallSeconds = 0.5f, kHintSeconds = 3;

  sg::Ref<sg::ParticleSystem> smokePart;
  sg::Ref<sg::GameObject> rewardCollectText;
  sg::Ref<sg::GameObject> rewardCollectObj;
  sg::Ref<gamemanager> gM;
  // Carried by the drop's prefab; the drop's behaviour does not use them.
  sg::Ref<ShooterCntrl> sC;
  sg::Ref<AIManager> aM;
  float health = 3;
  sg::Ref<sg::AudioSource> NewGunAudio;
  sg::Ref<sg::GameObject> SpecialGunPanel;
  sg::Ref<sg::Text> gunNameText;
  std::vector<std::string> gunNames;
  std::vector<sg::Color> txtClr;

  void Start() override;
  void OnTriggerEnter(sg::Collider& other) override;

  void RewardShow();
};

}  // namespace game
